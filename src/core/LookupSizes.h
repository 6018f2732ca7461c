#pragma once

#include <QString>

// The declared sizes of the lookup lists' text columns as the installation makes them. The
// installer creates the lists with them; the lookup editor keeps its boxes to them while the
// catalogue cannot be read.
namespace LookupSizes {
// The size of the list's code ("CODE") or description ("DESCR") column; 0 when it is not one of
// the installation's lists or columns.
int Of(const QString& table, const QString& column);
}  // namespace LookupSizes
