#pragma once

#include "masterdata/bottle_move_matrix.h"

#include <QObject>
#include <QString>

#include <functional>

class QDialog;

namespace masterdata {

// What the bottle movement report runs with, as its dialog leaves it.
struct TBottleMoveParams
{
    QString FromDate;
    QString ToDate; // the end as typed; the day's end is added when it has no time
    int cdClientSelf = 0;
    QString ClientSelf;
    int cdAKC = 2; // 1 stamped bottles, 2 unstamped
};

// The distillery's data module, holding the bottle movement report: made on
// first use and kept until the program ends.
class TLumkDataModule : public QObject
{
    Q_OBJECT

public:
    // Answers a shown dialog instead of the user (tests); exec() when unset.
    using DialogRunner = std::function<int(QDialog &)>;

    [[nodiscard]] static TLumkDataModule &instance();

    // The menu's "Движение бутылок (для отпускного)": the dialog, then the
    // report. False when cancelled.
    bool ShowBottleMoveReport();
    // The report for these answers: reads the rests and movements, builds
    // the table and shows the report on it
    // (report::PreviewReport, the globals the body names set).
    bool RunBottleMoveReport(const TBottleMoveParams &Params);
    // The table alone, read from the database for these answers.
    [[nodiscard]] TBottleMoveMatrix ReadBottleMoveMatrix(const TBottleMoveParams &Params) const;

    void SetDialogRunner(DialogRunner runner) { m_dialogRunner = std::move(runner); }

private:
    explicit TLumkDataModule(QObject *parent);

    DialogRunner m_dialogRunner;
};

} // namespace masterdata
