#pragma once

#include "platform/report/Report.h"
#include "tests/common/Pdf.h"

#include <QString>

// Writes text (UTF-8) to dir/name and returns the path.
QString writeFile(const QString &dir, const QString &name, const QString &text);
// A report project around the given <report> elements.
QString projectXml(const QString &reports);
