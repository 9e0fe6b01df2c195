#pragma once

#include "controls/grid_layout_desc.h"

#include <QDate>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>

class QGridLayout;
class QObject;
class QWidget;

namespace controls {
class TDBEdit;
class TKivDBRefEdit;
class TKivQuery;
class TobContext;
} // namespace controls
namespace data {
class Connection;
class DataSet;
class DataSource;
} // namespace data

namespace views {
class TDocument;
}

namespace payroll::detail {

// The 29 totals of a payroll statement row (ZP_PAYROLL_TOTALS), in order.
inline constexpr const char *kPayrollTotals[] = {
    "BASEPAYSUMM",  "PREMIUMSUMM",      "SICKLISTPAY",   "HOLIDAYPAY",   "DECRETPAY",     "MILKSUMM",
    "TICKET",       "OTHERPAY",         "SUMMA",         "INCOMTAXSUMM", "INCOMSUMMITOG", "INCOMTAXBASE",
    "INCOMTAXLGOT", "INCOMTAXBASEITOG", "OUTSUMMITOG",   "ESNTAXBASE",   "ESNPFINSUR",    "ESNPFCUMULAT",
    "ESNPF",        "ESNITOG",          "ESNFB",         "ESNFSS",       "ESNTFOMS",      "ESNFFOMS",
    "STRNS",        "DISCHARGE_LEAVE",  "DISCHARGE_PAY", "ALIMONY",      "OTHEROUTSUMM"};

// Their column titles.
inline constexpr const char *kPayrollTotalTitles[] = {
    "Оклад",        "Премии",          "Больничные",      "Отпускные", "Декретные",     "Молоко",
    "Проезд",       "Прочие начисл.",  "Начислено",       "НДФЛ",      "Доход итого",   "Облаг. база",
    "Вычеты НДФЛ",  "База с вычетами", "Удержано",        "База ЕСН",  "ЕСН ПФ страх.", "ЕСН ПФ накоп.",
    "ЕСН ПФ",       "ЕСН итого",       "ЕСН ФБ",          "ЕСН ФСС",   "ЕСН ТФОМС",     "ЕСН ФФОМС",
    "Страх. от НС", "Увольн. отпуск",  "Увольн. выплата", "Алименты",  "Прочие удерж."};

// The payroll windows' reports: the menu of group "PayRollMain" in the
// window's menu bar, the buttons of group "PayRoll" on its tool panel.
void addPayrollReports(QObject *menuBar, QObject *toolPanel);

// A header edit of a card's field; a read-only one takes no focus.
[[nodiscard]] controls::TDBEdit *dbEdit(QWidget *parent, data::DataSource *source, const char *name, const char *field,
                                        bool readOnly);

// Pay is confidential: a payroll window opens only for the holder of the
// payroll right (1003) of its firm, department or warehouse, the right the
// database asks of every payroll write (FIRM_RIGHT_HELD). Otherwise says so
// and answers false.
inline constexpr int kPayrollRight = 1003;
bool PayWindowAllowed(int firm);
// The document types that carry pay, as the database counts them
// (PAYROLL_SIGNDOCUM).
[[nodiscard]] bool CarriesPay(int docType);

// A query of the main database (of none before the login), named for tests.
[[nodiscard]] controls::TKivQuery *newQuery(QObject *owner, const char *name);

// A read-only grid column.
[[nodiscard]] controls::TKivColumnDesc column(const char *field, const char *title, int width, bool visible = true);

// An editable grid column, and one choosing from a reference by its key
// field, with the parameter context the window names (none: null).
[[nodiscard]] controls::TKivColumnDesc editColumn(const char *field, const char *title, int width);
[[nodiscard]] controls::TKivColumnDesc refColumn(const char *field, const char *title, int width, const char *reference,
                                                 const char *key, const char *context = nullptr);

// The current row's value; 0 or empty without a row or such a field.
[[nodiscard]] int fieldInt(const data::DataSet &set, const char *name);
[[nodiscard]] QString fieldText(const data::DataSet &set, const char *name);

// The header controls of the payroll cards beside dbEdit: a reference edit
// of a key and its text, and a caption put before a control in a grid of the
// header.
[[nodiscard]] controls::TKivDBRefEdit *dbRefEdit(QWidget *parent, data::DataSource *source, const char *name,
                                                 const QString &caption, const char *reference, const char *key,
                                                 const char *value, controls::TobContext *context);
void addLabelled(QGridLayout *grid, const QString &caption, QWidget *control, int row, int col, int span = 1);

// A parameter context of a card: each item the expression of a data set
// (a field, or a constant), and the fields a choice copies back.
using ContextItems = std::initializer_list<std::pair<const char *, std::pair<data::DataSet *, const char *>>>;
[[nodiscard]] controls::TobContext *newContext(QObject *owner, const char *name, ContextItems items,
                                               const QStringList &fieldList = {});
// The text of a key in a registered reference; empty when it has none.
[[nodiscard]] QString refText(const QString &reference, int key);

// A date column as dd.mm.yyyy in SQL that runs in both dialects; empty for
// none.
[[nodiscard]] QString sqlDayText(const QString &column);

// The question about unsaved changes on closing: Yes, No or Cancel (as
// ui::Button) under the window's caption and text.
[[nodiscard]] int askSaveChanges(const QString &caption, const QString &text);

// The firm's setting key of section Display_Modes as of today is not 0.
[[nodiscard]] bool displayHidden(const char *key, int firm);

// The session's working period start, whatever the date format in force
// (today without a session).
[[nodiscard]] QDate workingPeriodStart();
[[nodiscard]] QDate workingPeriodStop();

// Runs body in a transaction of its own, committed when it returns and
// rolled back when it throws, unless the connection is in one already
// (then the caller's transaction decides).
void inOwnTransaction(data::Connection *db, const std::function<void()> &body);

// A new card's date and firm: the end of the period of the journal it was
// opened from and that journal's firm, else the end of the working period
// and the current firm.
void newCardDateAndFirm(const views::TDocument *document, double &date, int &firm);

// A card header's FROMDATE, TODATE and PERIOD follow its CDPERIOD; the
// header goes into edit.
void periodDatesFromReference(data::DataSet &card);

} // namespace payroll::detail
