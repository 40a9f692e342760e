/* FreeType's options, without zlib: it only inflates WOFF and gzipped fonts,
   and the game ships a plain TrueType file. */
#include <freetype/config/ftoption.h>
#undef FT_CONFIG_OPTION_USE_ZLIB
