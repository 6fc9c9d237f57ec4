// The C library's character-set converter, left out of the page. SDL hands it the one job it
// has here, the text tags of a music file, which the game neither loads nor shows; the C
// library's own converter brings every East Asian code page's table along, a fifth of the
// download. Defined here, the library's is never linked: each conversion is refused, as for a
// pair it does not know, and SDL goes on without the tag.
#include <iconv.h>

#include <cerrno>
#include <cstddef>

extern "C" {

iconv_t iconv_open(const char*, const char*) {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
}

size_t iconv(iconv_t, char**, size_t*, char**, size_t*) {
    errno = EBADF;
    return static_cast<size_t>(-1);
}

int iconv_close(iconv_t) {
    return 0;
}
}
