#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QMainWindow;
class QObject;

namespace controls {
class TKivQuery;
struct TKivColumnDesc;
} // namespace controls
namespace data {
class Connection;
class DataSet;
class Query;
} // namespace data

// Small helpers the asset windows share; not a public interface of the
// library.
namespace assets::detail {

// The program's main database; throws rtl::Error without a session.
[[nodiscard]] data::Connection &mainBase();
// A query on DURVABASE (unconnected in a test without the data module).
[[nodiscard]] controls::TKivQuery *newQuery(QObject *owner, const char *name);
// The statement with its values bound, opened in a transaction of its own;
// the rows stay readable after it. throws data::Error
[[nodiscard]] std::unique_ptr<data::Query> openQuery(const QString &sql,
                                                     const std::vector<std::pair<QString, QVariant>> &values);
// The statement with its values bound, run and committed. throws data::Error
void execSql(const QString &sql, const std::vector<std::pair<QString, QVariant>> &values);
// An explicit null overrides the table's default: the keys and sums a card
// leaves empty among the columns it writes are set to 0, a rate to 1.
void zeroNulls(data::DataSet &set, const QStringList &columns);
// The field's integer, 0 when the set is closed or the field null or absent.
[[nodiscard]] int fieldInt(const data::DataSet &set, const char *name);
// The session's firm, 0 without a session.
[[nodiscard]] int sessionFirm();
// The firm's name as "FirmRef" gives it; empty when unknown.
[[nodiscard]] QString firmName(int firm);
// A grid column of the asset windows.
[[nodiscard]] controls::TKivColumnDesc column(const char *field, const char *title, int width, bool readOnly,
                                              bool visible = true);
// The two status panels of an asset list: the firm's name, the row count.
void addStatusPanels(QMainWindow &window, QLabel *&firm, QLabel *&count);
// An asset's wear, residual cost and amortisation operation on a date
// (OS_GET_WEAR); empty when the procedure fails or answers nothing, which is
// logged.
struct OsWear
{
    double wear = 0;
    double costRest = 0;
    int cdEconomy = 0;
};
[[nodiscard]] std::optional<OsWear> wearOn(int cdMain, const QDate &onDate);
// The asset kind's suffix: " ОС", " НА", " МЦ".
[[nodiscard]] QString kindSuffix(int kind);

} // namespace assets::detail
