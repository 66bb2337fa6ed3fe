#pragma once

// Registers the shared GUI bundle (":/cursors/", which the application object registers in
// the real program) and the test-only style resources.
void registerTestResources();
