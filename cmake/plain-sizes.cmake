# The plain size of every executable the build makes: the size of the file
# with nothing appended to it. Each executable is padded to its size, has it
# compiled in, and treats any other size of its own file as an appended jar.
# The build fails when an executable no longer fits: record a larger size
# here, the one place these numbers live.
set(PLAIN_SIZE_win32_launcher 73728)
set(PLAIN_SIZE_win32_launcher-console 73728)
set(PLAIN_SIZE_posix_launcher 262144)
set(PLAIN_SIZE_posix_launcher_sanitized 4194304)
