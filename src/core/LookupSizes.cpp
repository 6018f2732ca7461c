/*
 * Answers the declared text-column sizes of the installation's lookup lists from a fixed table,
 * with 0 for any other list or column.
 */
#include "LookupSizes.h"

#include <QHash>

namespace LookupSizes {

int Of(const QString& table, const QString& column) {
    static const QHash<QString, int> descr{
        {QStringLiteral("L_TMHMATA"), 50},  {QStringLiteral("L_TYPOI"), 50},
        {QStringLiteral("L_APO"), 50},      {QStringLiteral("L_PROS"), 50},
        {QStringLiteral("L_TOPOS"), 20},    {QStringLiteral("L_ARMODIOS"), 50},
        {QStringLiteral("L_PHRASES"), 300}, {QStringLiteral("L_ARXEIOTHETHSH"), 50},
    };
    // Trimmed and upper-cased first, so " l_topos" with "descr" still gives 20.
    const QString t = table.trimmed().toUpper(), c = column.trimmed().toUpper();
    // An unknown list's description gives 0, as QHash::value does when a key is missing.
    if (c == QLatin1String("DESCR")) return descr.value(t);
    // Only the departments and the document types have codes.
    if (c == QLatin1String("CODE") && (t == QLatin1String("L_TMHMATA") || t == QLatin1String("L_TYPOI")))
        return 10;
    return 0;
}

}  // namespace LookupSizes
