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
#include "platform/rtl/format_settings.h"
#include "platform/rtl/number_format.h"
#include "platform/ui/guarded.h"

#include <QAction>
#include <QMenu>

namespace controls {

namespace {

TKivPrintDBGrid::Previewer &previewer()
{
    static TKivPrintDBGrid::Previewer show = [](report::Report &r) { report::PreviewWindow::showReport(r); };
    return show;
}

// Column widths of the grid are screen pixels; the report measures millimetres.
double millimetres(int pixels)
{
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

QString quotedCell(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QStringLiteral("\";");
}

struct PrintedColumn
{
    data::Field *field = nullptr;
    QString title;
    QString format; // the column's display format, else the float field's own
    int width = 64;
    report::HAlign align = report::HAlign::Left;
    QString footer;
};

// The grid's rows as the printed texts, one field "C1", "C2" … for each
// printed column; walking it writes each row's line into the script-export list.
class GridPrintSource final : public report::BandSource
{
public:
    GridPrintSource(data::DataSet &dataSet, std::vector<PrintedColumn> columns)
        : m_inner(dataSet)
        , m_columns(std::move(columns))
    {
        QString header;
        for (const PrintedColumn &c : m_columns)
            header += quotedCell(c.title);
        if (!m_columns.empty())
            report::AddScriptExpLine(header);
        m_linesBefore = int(report::ScriptExpList().size());
    }

    void open(const report::Evaluator &context) override { m_inner.open(context); }
    void first() override
    {
        // a second walk (the engine may lay out twice) writes the rows once
        while (report::ScriptExpList().size() > m_linesBefore)
            report::ScriptExpList().removeLast();
        m_inner.first();
        recordLine();
    }
    void next() override
    {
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
                value = eof() ? QString() : cellText(m_columns[i]);
                return true;
            }
        return false;
    }

    [[nodiscard]] static QString name(int index) { return QStringLiteral("C%1").arg(index + 1); }

private:
    static QString cellText(const PrintedColumn &column)
    {
        const data::Field &field = *column.field;
        if (field.DataType() == data::FieldType::Float && !field.IsNull())
            return column.format.isEmpty() ? rtl::floatToStr(field.AsFloat())
                                           : rtl::formatFloat(column.format, field.AsFloat());
        return field.DisplayText();
    }

    void recordLine()
    {
        if (eof() || m_columns.empty())
            return;
        QString line;
        for (const PrintedColumn &c : m_columns)
            line += quotedCell(cellText(c));
        report::AddScriptExpLine(line);
    }

    report::DataSetSource m_inner;
    std::vector<PrintedColumn> m_columns;
    qsizetype m_linesBefore = 0;
};

std::vector<PrintedColumn> printedColumns(TKivDBGrid &grid, data::DataSet &dataSet)
{
    std::vector<PrintedColumn> result;
    if (grid.Columns().empty()) {
        for (int i = 0; i < dataSet.FieldCount(); ++i) {
            data::Field *field = dataSet.Fields(i);
            if (!field->Visible())
                continue;
            PrintedColumn c;
            c.field = field;
            c.title = field->DisplayLabel();
            c.format = field->DataType() == data::FieldType::Float ? field->DisplayFormat() : QString();
            c.width = 64;
            c.align = isNumericType(field->DataType()) ? report::HAlign::Right : report::HAlign::Left;
            result.push_back(c);
        }
        return result;
    }
    for (const TKivColumnDesc &column : grid.Columns()) {
        data::Field *field = dataSet.FindField(column.FieldName);
        if (!column.Printable || column.Width <= 0 || !field)
            continue;
        PrintedColumn c;
        c.field = field;
        c.title = column.TitleCaption.isEmpty() ? field->DisplayLabel() : column.TitleCaption;
        c.format = column.DisplayFormat.trimmed();
        if (c.format.isEmpty() && field->DataType() == data::FieldType::Float)
            c.format = field->DisplayFormat();
        c.width = column.Width;
        c.align = alignOf(column.Alignment);
        c.footer = grid.footerText(column);
        result.push_back(c);
    }
    return result;
}

} // namespace

TKivPrintDBGrid::TKivPrintDBGrid(QObject *owner)
    : QObject(owner)
    , m_menu(std::make_unique<QMenu>())
{
    report::ClearScriptExp();
    const auto item = [this](const QString &caption, bool landscape, int tag) {
        QAction *action = m_menu->addAction(caption);
        action->setData(tag);
        connect(action, &QAction::triggered, this, [this, landscape] {
            ui::guarded(
                [&] {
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
    previewer() = show ? std::move(show) : [](report::Report &r) { report::PreviewWindow::showReport(r); };
}

void TKivPrintDBGrid::PopupPrintMenu(const QPoint &at)
{
    m_menu->popup(at);
}

void TKivPrintDBGrid::Print()
{
    data::DataSet *dataSet = m_grid ? m_grid->dataSet() : nullptr;
    report::ClearScriptExp();
    if (!dataSet || !dataSet->Active())
        return;
    ControlsDisabled off(*dataSet);
    std::vector<PrintedColumn> columns = printedColumns(*m_grid, *dataSet);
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
        c.width = millimetres(columns[i].width);
        c.align = columns[i].align;
        c.footer = columns[i].footer;
        table.columns << c;
    }
    GridPrintSource source(*dataSet, std::move(columns));
    std::unique_ptr<report::Report> built = table.build(source);
    previewer()(*built);
}

} // namespace controls
