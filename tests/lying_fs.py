#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the KORVANE authors
# SPDX-License-Identifier: MIT
# A FUSE file system for the tests that passes every call through to a
# folder, but lies about one kind of write: a write of one byte to a file
# named NAME (in any letter case) is said to be made and is dropped
# ("drop"), or is made one byte further on ("misplace"), as a disk or a
# driver that misplaces writes does.
#   lying_fs.py SOURCE MOUNT-POINT NAME drop|misplace
import errno
import os
import sys

import fusepy


class Lying(fusepy.Operations):
    def __init__(self, root, name, how):
        self.root = root
        self.name = name.lower()
        self.how = how

    def _path(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def getattr(self, path, fh=None):
        st = os.lstat(self._path(path))
        return {k: getattr(st, k) for k in ("st_atime", "st_ctime", "st_gid", "st_mode",
                                            "st_mtime", "st_nlink", "st_size", "st_uid")}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._path(path))

    def open(self, path, flags):
        return os.open(self._path(path), flags)

    def create(self, path, mode, fi=None):
        return os.open(self._path(path), os.O_WRONLY | os.O_CREAT, mode)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        if os.path.basename(path).lower() == self.name and len(data) == 1:
            if self.how == "drop":
                return 1
            os.pwrite(fh, data, offset + 1)
            return 1
        return os.pwrite(fh, data, offset)

    def truncate(self, path, length, fh=None):
        os.truncate(self._path(path), length)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        os.fsync(fh)
        return 0

    def fsyncdir(self, path, datasync, fh):
        return 0

    def release(self, path, fh):
        os.close(fh)
        return 0

    def rename(self, old, new):
        os.rename(self._path(old), self._path(new))

    def link(self, target, source):
        os.link(self._path(source), self._path(target))

    def unlink(self, path):
        os.unlink(self._path(path))

    def mkdir(self, path, mode):
        os.mkdir(self._path(path), mode)

    def rmdir(self, path):
        os.rmdir(self._path(path))

    def chmod(self, path, mode):
        os.chmod(self._path(path), mode)

    def utimens(self, path, times=None):
        os.utime(self._path(path), times)

    def access(self, path, mode):
        if not os.access(self._path(path), mode):
            raise fusepy.FuseOSError(errno.EACCES)


if __name__ == "__main__":
    source, mount_point, name, how = sys.argv[1:5]
    fusepy.FUSE(Lying(source, name, how), mount_point, foreground=True, nothreads=True)
