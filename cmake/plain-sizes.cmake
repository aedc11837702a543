# The plain size of every executable the build makes: the size of the file
# with nothing appended to it. Each executable is padded to its size, has it
# compiled in, and treats any other size of its own file as an appended jar.
# The build fails when an executable no longer fits: record a larger size
# here, the one place these numbers live.
#
# Keys: PLAIN_SIZE_<host>_<architecture>_<executable>[_sanitized], with the
# host win32 or posix and the architecture i686 or x86_64.
set(PLAIN_SIZE_win32_i686_launcher 163840)
set(PLAIN_SIZE_win32_i686_launcher-console 163840)
set(PLAIN_SIZE_win32_x86_64_launcher 163840)
set(PLAIN_SIZE_win32_x86_64_launcher-console 163840)
set(PLAIN_SIZE_posix_x86_64_launcher 262144)
set(PLAIN_SIZE_posix_x86_64_launcher_sanitized 4194304)
