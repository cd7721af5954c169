#pragma once

#include "presentation/screens/startup_flags.h"

#include <QString>

namespace nimbral {

// The log tag of a verification run and the lines that open and close it in the log.
struct HarnessCategory {
    QString tag;
    QString startLine;
    QString completionLine;
};

HarnessCategory harnessCategory(HarnessEntry entry);

} // namespace nimbral
