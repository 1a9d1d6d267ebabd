# The warnings every target of the project's own code is compiled with, each
# one an error; the cross build and the native build (native/) take the same.
set(QUINDLE_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wcast-align -Wundef -Werror)
