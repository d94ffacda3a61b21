#include "app/app.h"
#include "generation/file_types.h"
#include "platform/allocator.h"

int main(int argc, char** argv) {
    allocator::tune();
    // The layout document types exist before the application object and any window.
    FileTypes1::Initialize();
    App app(argc, argv);
    return app.run();
}
