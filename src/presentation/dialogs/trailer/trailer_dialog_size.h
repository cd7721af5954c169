#pragma once

namespace nimbral {

// The trailer dialog's 16:9 stage and the dialog around it (the stage under a 56 px header).
struct TrailerDialogSize {
    double stageWidth = 0;
    double stageHeight = 0;
    double dialogWidth = 0;
    double dialogHeight = 0;
};

// From the width and height the window leaves after its safe-area insets.
TrailerDialogSize trailerDialogSize(double width, double height);

} // namespace nimbral
