// Captions as a person reads them: the accelerator marks of a caption are the views' to show.
#pragma once

#include <QString>

namespace rqm {

// The caption without its accelerator marks ("&Dados" reads "Dados", "A && B" reads "A & B").
QString withoutAccelerator(const QString& caption);
// Where the marked letter stands in the caption as read ("F&ormulário": 1), or -1.
qsizetype acceleratorAt(const QString& caption);

}  // namespace rqm
