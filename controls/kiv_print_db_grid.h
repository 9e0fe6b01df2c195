#pragma once

#include "platform/report/style.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QPoint;

namespace report {
class Report;
}

namespace controls {

class TKivDBGrid;

// Prints a data grid as a table report: its printable columns with their
// titles, widths, display formats, alignments and footer totals, shown in the
// report engine's preview. The printed rows also go into the script-export
// list, one line per row and the titles once, each text between double
// quotes (quotes inside doubled) and followed by ";".
class TKivPrintDBGrid : public QObject
{
    Q_OBJECT

public:
    explicit TKivPrintDBGrid(QObject *owner = nullptr);
    ~TKivPrintDBGrid() override;

    [[nodiscard]] TKivDBGrid *DBGrid() const { return m_grid; }
    void setDBGrid(TKivDBGrid *grid) { m_grid = grid; }
    [[nodiscard]] bool Landscape() const { return m_landscape; }
    void setLandscape(bool landscape) { m_landscape = landscape; }

    QString Title;
    report::FontSpec Header{QStringLiteral("DejaVu Sans"), 8};
    report::FontSpec Footer{QStringLiteral("DejaVu Sans"), 8, true};
    report::FontSpec Body{QStringLiteral("DejaVu Sans"), 8};
    double MarginLeft = 10, MarginTop = 10, MarginRight = 10, MarginBottom = 20;
    QString PageFooter = QStringLiteral("[PAGE#]");

    // "Печать книжная" (data 1) and "Печать альбомная" (data 2).
    [[nodiscard]] QMenu *PrintMenu() const { return m_menu.get(); }
    void PopupPrintMenu(const QPoint &at);

    // Builds the report over the grid's data set and shows it; nothing
    // without a grid or an open data set. The cursor is left where the walk
    // ends. Throws report::Error and data::Error.
    void Print();

    // What shows a built report; by default the engine's preview window.
    // Tests replace it to read the prepared pages.
    using Previewer = std::function<void(report::Report &)>;
    static void setPreviewer(Previewer previewer);

private:
    QPointer<TKivDBGrid> m_grid;
    bool m_landscape = false;
    std::unique_ptr<QMenu> m_menu; // a top-level pop-up: the owner need not be a widget
};

} // namespace controls
