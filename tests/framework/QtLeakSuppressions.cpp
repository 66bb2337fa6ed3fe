// Leak checker suppressions for the application probes (read by LeakSanitizer when the
// program is built with -DVYRO_SANITIZE=address; unused otherwise). The toolkit's
// offscreen platform never frees its screen when the application object goes: a QScreen
// with its private data, its platform screen and the weak reference between them. The
// toolkit's libraries have no frame pointers, so each block is known only by the toolkit
// function that allocated it.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           "leak:QObject::QObject\n"
           "leak:libfontconfig.so\n";
}
