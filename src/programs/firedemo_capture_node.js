// fsync for firedemo-capture-node. Emscripten's own, once Asyncify is on,
// waits on the mount of an in-memory file system, which the files of Node's
// own file system (NODERAWFS) do not have; this syncs them through Node.
mergeInto(LibraryManager.library, {
  fd_sync__deps: ['$SYSCALLS', '$ERRNO_CODES'],
  fd_sync: function(fd) {
    try {
      require('fs').fsyncSync(SYSCALLS.getStreamFromFD(fd).nfd);
      return 0;
    } catch (e) {
      if (e instanceof FS.ErrnoError) return e.errno;
      return ERRNO_CODES[e.code] || {{{ cDefine('EIO') }}};
    }
  },
});
