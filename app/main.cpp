#include "app/app.h"
#include "generation/file_types.h"
#include "platform/allocator.h"
#include "platform/held_folder.h"

int main(int argc, char** argv) {
    allocator::tune();
    // Room for the ad folders that post-processing holds open.
    raiseOpenFileLimit();
    // The layout document types exist before the application object and any window.
    FileTypes1::Initialize();
    App app(argc, argv);
    return app.run();
}
