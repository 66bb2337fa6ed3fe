// Leak checker suppressions for the style test programs (read by LeakSanitizer when the
// program is built with -DVYRO_SANITIZE=address; unused otherwise). Fontconfig keeps
// caches for the life of the process that Qt's font database never hands back; on a real
// X display the platform's D-Bus connection keeps a buffer of libdbus's own until exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
