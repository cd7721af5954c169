#pragma once

#include <QObject>
#include <QtQmlIntegration>

// Each enum lives in a namespace of its own so that QML reaches it by the type's name (TextRole.BodyLarge,
// ButtonKind.Filled) and C++ through the aliases below.
namespace nimbral::TextRoles {
Q_NAMESPACE
QML_NAMED_ELEMENT(TextRole)

// The text roles of the theme followed by the shared and component styles that screens name directly.
enum class TextRole {
    DisplayLarge,
    DisplayMedium,
    DisplaySmall,
    HeadlineLarge,
    HeadlineMedium,
    HeadlineSmall,
    TitleLarge,
    TitleMedium,
    TitleSmall,
    BodyLarge,
    BodyMedium,
    BodySmall,
    LabelLarge,
    LabelMedium,
    LabelSmall,
    TabLabelSelected,
    SourceStatus,
    CountCaption,
    StageFigure,
    CardTitle,
    DashboardFigure,
    SidebarEntry,
    SectionHeading,
    HeroTitle,
    TooltipLabel,
    ButtonLabel,
    StrongButtonLabel,
    BadgeCompact,
    BadgeFull,
};
Q_ENUM_NS(TextRole)

} // namespace nimbral::TextRoles

namespace nimbral::ButtonKinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(ButtonKind)

// Controls whose colours follow the state tables.
enum class ButtonKind {
    Outlined,
    Raised,
    Filled,
    Text,
    Icon,
    Switch,
    ScrollBar,
};
Q_ENUM_NS(ButtonKind)

} // namespace nimbral::ButtonKinds

namespace nimbral {
using ButtonKinds::ButtonKind;
using TextRoles::TextRole;
} // namespace nimbral
