#pragma once

// Registers the compiled-in style resources (every ":/Styles/<name>/" folder and
// ":/OldStyle/") once per process. The style constructors call it, because the linker
// drops the resource objects of a static library that nothing references.
void initKestoStyleResources();
