/*
 * Prints what a grid shows as a table report and writes the same table as quoted lines into the
 * script-export list. Print picks the columns, measures their texts over the whole data set,
 * builds a TableReport and hands the result to the previewer. GridPrintSource feeds the report
 * cell texts instead of raw field values, and adds the export lines as the report walks the rows.
 * The export list and the previewer are shared by all instances, not held by each one.
 */
#include "controls/kiv_print_db_grid.h"

#include "controls/controls_disabled.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "platform/report/data_set_source.h"
#include "platform/report/preview_window.h"
#include "platform/report/report.h"
#include "platform/report/script_exp_list.h"
#include "platform/report/table_report.h"
#include "platform/report/text_object.h"
#include "platform/ui/guarded.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>

#include <optional>

namespace controls {

namespace {

TKivPrintDBGrid::Previewer &previewer()
{
    // One function for the whole program, made at first use; setPreviewer replaces it through the
    // returned reference.
    static TKivPrintDBGrid::Previewer show = [](report::Report &r) { report::PreviewWindow::showReport(r); };
    return show;
}

// Column widths of the grid are screen pixels; the report measures millimetres.
double millimetres(int pixels)
{
    // Counts 96 pixels to the inch: a column of 96 pixels becomes 25.4 mm.
    return pixels * 25.4 / 96.0;
}

report::HAlign alignOf(ColumnAlignment alignment)
{
    switch (alignment) {
    case ColumnAlignment::Right:
        return report::HAlign::Right;
    case ColumnAlignment::Center:
        return report::HAlign::Center;
    case ColumnAlignment::Left:
        break;
    }
    return report::HAlign::Left;
}

// Inner quotes are doubled and each cell ends with a semicolon, the last one too: 5" pipe becomes
// "5"" pipe";.
QString quotedCell(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QStringLiteral("\";");
}

// One column on its way from the grid to the report: printedColumns fills it, sizeToValues settles
// the widths, and Print copies it into the report's column. The field pointer belongs to the data
// set, while the description is a copy.
struct PrintedColumn
{
    data::Field *field = nullptr;
    std::optional<TKivColumnDesc> column; // none when the grid has no descriptions
    QString title;
    double width = 17; // millimetres
    report::HAlign align = report::HAlign::Left;
    QString footer;
    bool fixed = false;  // a number or date column: sized to its values, kept on one line
    double minWidth = 0; // a text column's longest word, below which it would be cut
};

// What a printed cell shows: the text the grid's cell shows.
QString printedText(const TKivDBGrid &grid, const PrintedColumn &column)
{
    const data::Field &field = *column.field;
    return grid.cellText(column.column ? &*column.column : nullptr, &field, field.Value());
}

// The grid's rows as the printed texts, one field "C1", "C2" … for each
// printed column; walking it writes each row's line into the script-export list.
class GridPrintSource final : public report::BandSource
{
public:
    GridPrintSource(const TKivDBGrid &grid, data::DataSet &dataSet, std::vector<PrintedColumn> columns)
        : m_grid(grid)
        , m_inner(dataSet)
        , m_columns(std::move(columns))
        , m_linesBefore(report::ScriptExpList().size())
    {}

    void open(const report::Evaluator &context) override { m_inner.open(context); }
    void first() override
    {
        // The table goes into the list while the report is laid out, so that
        // the prepared report keeps it; a second walk (the engine may lay
        // out twice) writes it once.
        report::TruncateScriptExp(m_linesBefore);
        if (!m_columns.empty()) {
            QString header;
            for (const PrintedColumn &c : m_columns)
                header += quotedCell(c.title);
            // The header goes in before the first row, and together with the truncation above
            // keeps one copy of the table however often the walk restarts.
            report::AddScriptExpLine(header);
        }
        m_inner.first();
        recordLine();
    }
    void next() override
    {
        // Moves first and records after, so first() writes row one and each next() the row it
        // arrives at. The step past the last row writes nothing, because recordLine checks eof().
        m_inner.next();
        recordLine();
    }
    [[nodiscard]] bool eof() const override { return m_inner.eof(); }
    [[nodiscard]] QStringList fieldNames() const override
    {
        QStringList names;
        for (size_t i = 0; i < m_columns.size(); ++i)
            names << name(int(i));
        return names;
    }
    bool fieldValue(const QString &fieldName, QVariant &value) const override
    {
        for (size_t i = 0; i < m_columns.size(); ++i)
            if (fieldName.compare(name(int(i)), Qt::CaseInsensitive) == 0) {
                // Past the last row the column is still known but its text is empty; only an
                // unknown name returns false.
                value = eof() ? QString() : printedText(m_grid, m_columns[i]);
                return true;
            }
        return false;
    }

    // Names count from 1, so index 0 is "C1". Print gives its report columns the same names, and
    // the two must keep the same order.
    [[nodiscard]] static QString name(int index) { return QStringLiteral("C%1").arg(index + 1); }

private:
    void recordLine()
    {
        if (eof() || m_columns.empty())
            return;
        QString line;
        for (const PrintedColumn &c : m_columns)
            line += quotedCell(printedText(m_grid, c));
        report::AddScriptExpLine(line);
    }

    const TKivDBGrid &m_grid;
    // Moves through the data set itself, so the fields in m_columns hold the values of the row it
    // stands on.
    report::DataSetSource m_inner;
    std::vector<PrintedColumn> m_columns;
    qsizetype m_linesBefore = 0; // the lines before the header
};

bool isFixedWidthType(data::FieldType type)
{
    using data::FieldType;
    return isNumericType(type) || type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime;
}

// The columns the user sees in the grid, in its order: hidden and
// unprintable ones stay off paper.
std::vector<PrintedColumn> printedColumns(TKivDBGrid &grid, data::DataSet &dataSet)
{
    std::vector<PrintedColumn> result;
    // A grid without column descriptions prints the data set's visible fields in their own order,
    // with numbers to the right.
    if (grid.Columns().empty()) {
        for (int i = 0; i < dataSet.FieldCount(); ++i) {
            data::Field *field = dataSet.Fields(i);
            if (!field->Visible())
                continue;
            PrintedColumn c;
            c.field = field;
            c.title = field->DisplayLabel();
            c.align = isNumericType(field->DataType()) ? report::HAlign::Right : report::HAlign::Left;
            c.fixed = isFixedWidthType(field->DataType());
            result.push_back(c);
        }
        return result;
    }
    for (const TKivColumnDesc &column : grid.Columns()) {
        data::Field *field = dataSet.FindField(column.FieldName);
        // A description whose field is not in the data set is skipped as well, so the code after
        // this may rely on field.
        if (!column.Visible || !column.Printable || column.Width <= 0 || !field)
            continue;
        PrintedColumn c;
        c.field = field;
        c.column = column;
        c.title = column.TitleCaption.isEmpty() ? field->DisplayLabel() : column.TitleCaption;
        c.width = millimetres(column.Width);
        c.align = alignOf(column.Alignment);
        c.footer = grid.footerText(column);
        // A column of another kind is treated as text even over a number or date field, so it may
        // wrap.
        c.fixed = column.Kind == ColumnKind::Simple && isFixedWidthType(field->DataType());
        result.push_back(c);
    }
    return result;
}

// Number and date columns get the width of their widest text (the titles
// wrap at words); text columns keep the grid's width, or less when their
// texts are shorter, and wrap, but never below their longest word (an
// inventory number has no blank to wrap at).
void sizeToValues(const TKivDBGrid &grid, data::DataSet &dataSet, std::vector<PrintedColumn> &columns,
                  const report::FontSpec &body, const report::FontSpec &header, const report::FontSpec &footer)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const auto widestWord = [](const QString &text, const report::FontSpec &font) {
        double widest = 0;
        for (const QString &word : text.split(blanks, Qt::SkipEmptyParts))
            widest = std::max(widest, report::TextObject::textWidth(word, font));
        return widest;
    };
    std::vector<double> widest(columns.size(), 0.0);
    std::vector<double> longestWord(columns.size(), 0.0);
    // Moves the data set's own cursor and leaves it past the last row; the report's source starts
    // again from first().
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        for (size_t i = 0; i < columns.size(); ++i) {
            const QString text = printedText(grid, columns[i]);
            widest[i] = std::max(widest[i], report::TextObject::textWidth(text, body));
            // Fixed columns are not wrapped, so their single words need no measuring.
            if (!columns[i].fixed)
                longestWord[i] = std::max(longestWord[i], widestWord(text, body));
        }
    for (size_t i = 0; i < columns.size(); ++i) {
        PrintedColumn &c = columns[i];
        const double titleWord = widestWord(c.title, header);
        // The footer's total counts as one more value, so a sum wider than its rows still fits.
        const double total = c.footer.isEmpty() ? 0.0 : report::TextObject::textWidth(c.footer, footer);
        const double values = std::max(widest[i], total);
        // A text column of 40 mm in the grid with values up to 25 mm shrinks to 25; with values up
        // to 90 mm it stays at 40 and wraps. A fixed column with values up to 90 mm gets all 90.
        // The title's longest word is the lower bound for both kinds.
        c.width = std::max(titleWord, c.fixed ? values : std::min(values, std::max(c.width, titleWord)));
        // Keeps a column with no rows and no title from vanishing.
        c.width = std::max(c.width, 5.0);
        if (!c.fixed) {
            c.minWidth = std::max({titleWord, longestWord[i], 5.0});
            // A 55 mm word in a column that came out at 40 mm widens it to 55.
            c.width = std::max(c.width, c.minWidth);
        }
    }
}

} // namespace

TKivPrintDBGrid::TKivPrintDBGrid(QObject *owner)
    : QObject(owner)
    , m_menu(std::make_unique<QMenu>())
{
    // Drops whatever lines the shared list still held.
    report::ClearScriptExp();
    const auto item = [this](const QString &caption, bool landscape, int tag) {
        QAction *action = m_menu->addAction(caption);
        action->setData(tag);
        connect(action, &QAction::triggered, this, [this, landscape] {
            ui::guarded(
                [&] {
                    // Set before Print, which reads the orientation from the member; the choice
                    // stays for later calls of Print.
                    m_landscape = landscape;
                    Print();
                },
                this);
        });
    };
    item(QStringLiteral("Печать книжная"), false, 1);
    item(QStringLiteral("Печать альбомная"), true, 2);
}

TKivPrintDBGrid::~TKivPrintDBGrid() = default;

void TKivPrintDBGrid::setPreviewer(Previewer show)
{
    // An empty function brings the standard preview window back, so the stored one can be called
    // without a check.
    previewer() = show ? std::move(show) : [](report::Report &r) { report::PreviewWindow::showReport(r); };
}

void TKivPrintDBGrid::PopupPrintMenu(const QPoint &at)
{
    m_menu->popup(at);
}

void TKivPrintDBGrid::Print()
{
    data::DataSet *dataSet = m_grid ? m_grid->dataSet() : nullptr;
    // Cleared before the check below, so a grid without open data leaves an empty list, not the
    // table of an earlier print.
    report::ClearScriptExp();
    if (!dataSet || !dataSet->Active())
        return;
    // Lives until Print returns, thus through the measuring, the layout and the preview.
    ControlsDisabled off(*dataSet);
    std::vector<PrintedColumn> columns = printedColumns(*m_grid, *dataSet);
    // Must run before the widths are copied into the report's columns below.
    sizeToValues(*m_grid, *dataSet, columns, Body, Header, Footer);
    report::TableReport table;
    table.title = Title;
    table.landscape = m_landscape;
    table.marginLeft = MarginLeft;
    table.marginTop = MarginTop;
    table.marginRight = MarginRight;
    table.marginBottom = MarginBottom;
    table.pageFooter = PageFooter;
    table.headerFont = Header;
    table.bodyFont = Body;
    table.footerFont = Footer;
    for (size_t i = 0; i < columns.size(); ++i) {
        report::TableReport::Column c;
        c.field = GridPrintSource::name(int(i));
        c.title = columns[i].title;
        c.width = columns[i].width;
        c.align = columns[i].align;
        c.footer = columns[i].footer;
        c.fixed = columns[i].fixed;
        c.minWidth = columns[i].minWidth;
        table.columns << c;
    }
    // Takes the columns over, so the loop above has to be done with them. Declared before the
    // report built from it, the source is destroyed after it.
    GridPrintSource source(*m_grid, *dataSet, std::move(columns));
    std::unique_ptr<report::Report> built = table.build(source);
    previewer()(*built);
}

} // namespace controls
