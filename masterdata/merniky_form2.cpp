/*
 * Provides the spirit dialog whose measurers come from a database procedure, along with the parts
 * it shares with the fixed-size dialog: field sizing, the lower half of the window and the
 * reporting of refusals. The volumes are read once, on construction, and decide how many column
 * pairs the grid has. Entering a cell may copy the value above it; Input() later collects the
 * cells for CalculateSpirit, and m_result keeps the outcome. A refusal names the grid row and
 * measurer, so showRefusal can go straight back to the cell.
 */
#include "masterdata/merniky_form2.h"

#include "masterdata/spirit_dialog_p.h"

#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/number_format.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "shell/services/store_vars.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace masterdata {

namespace {

constexpr int kRowHeight = 17;
constexpr int kColumnWidth = 76;

// For values that are shown but not entered: the field takes no focus, so tabbing passes it by,
// and its button-coloured background sets it apart from the input fields.
QLineEdit *readOnlyGrey(const QString &text, const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    edit->setPalette(p);
    return edit;
}

// Enabled is the only flag set, which leaves the cell neither selectable nor editable although the
// grid opens its editors on every trigger.
QTableWidgetItem *fixedItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setBackground(QPalette().color(QPalette::Button));
    return item;
}

} // namespace

// Returns the volumes in the order the procedure delivers them, and that order becomes the
// left-to-right order of the measurers in the dialog. No rows give an empty vector, and with it a
// grid without columns.
std::vector<double> AlcMeasurers(const QString &Ident)
{
    data::Query q;
    q.setDatabaseName(shell::kMainDatabase);
    q.setSQL(QStringLiteral("select Volume from Get_Alc_Measurers (:Ident)"));
    // The caller names its measurers; "0" are everybody else's, which the
    // procedure falls back to.
    q.ParamByName(QStringLiteral("Ident")).setAsString(Ident.isEmpty() ? QStringLiteral("0") : Ident);
    q.Open();
    std::vector<double> volumes;
    for (q.First(); !q.Eof(); q.Next())
        volumes.push_back(q.Fields(0)->AsFloat());
    return volumes;
}

namespace internal {

// Sets only a minimum width, so a layout may still stretch the field. The text width plus margins
// and padding is the inner size, to which the style adds its frame: a 500 pixel text without
// margins asks for 504 plus the frame.
void FitToText(QLineEdit &edit, const QString &text)
{
    // Past this the dialog would outgrow a small screen; the rest scrolls.
    constexpr int kMaxWidth = 600;
    QStyleOptionFrame option;
    option.initFrom(&edit);
    const QMargins margins = edit.textMargins();
    // 2 pixels either side are the line edit's own padding around its text.
    const QSize contents(edit.fontMetrics().horizontalAdvance(text) + margins.left() + margins.right() + 4,
                         edit.sizeHint().height());
    edit.setMinimumWidth(
        std::min(edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, &edit).width(), kMaxWidth));
    // With text longer than the field, the beginning is shown rather than the end.
    edit.setCursorPosition(0);
}

// Expects a dialog without a layout and two layouts without a parent; the dialog's new layout
// takes them over. The returned pointers are for access only, as the widgets belong to the dialog
// through their parents. The caller supplies what the calculate button does, while OK and Cancel
// use the ordinary accept and reject, so a dialog checks its input by overriding done().
SpiritDialogFoot buildSpiritDialog(QDialog &dialog, QLayout *header, QLayout *measurers, std::function<void()> calc)
{
    SpiritDialogFoot foot;
    auto *rest = new QGroupBox(QStringLiteral("Остаток"), &dialog);
    rest->setObjectName(QStringLiteral("OstGroup"));
    auto *restLayout = new QHBoxLayout(rest);
    restLayout->addWidget(new QLabel(QStringLiteral("Объем"), rest));
    foot.OstVolEdit = new QLineEdit(rest);
    foot.OstVolEdit->setObjectName(QStringLiteral("OstVolEdit"));
    foot.OstVolEdit->setMaximumWidth(80);
    restLayout->addWidget(foot.OstVolEdit);
    restLayout->addWidget(new QLabel(QStringLiteral("№ цист"), rest));
    foot.OstTankEdit = new QLineEdit(rest);
    foot.OstTankEdit->setObjectName(QStringLiteral("OstTankEdit"));
    foot.OstTankEdit->setMaximumWidth(80);
    restLayout->addWidget(foot.OstTankEdit);
    restLayout->addStretch();

    foot.ReportMemo = new QPlainTextEdit(&dialog);
    foot.ReportMemo->setObjectName(QStringLiteral("ReportMemo"));
    foot.ReportMemo->setReadOnly(true);

    foot.CalcBtn = new QPushButton(QStringLiteral("Рассчитать"), &dialog);
    foot.CalcBtn->setObjectName(QStringLiteral("CalcBtn"));
    foot.OkBtn = new QPushButton(QStringLiteral("OK"), &dialog);
    foot.OkBtn->setObjectName(QStringLiteral("OkBtn"));
    foot.OkBtn->setDefault(true);
    foot.CancelBtn = new QPushButton(QStringLiteral("Отмена"), &dialog);
    foot.CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(foot.CalcBtn);
    buttons->addStretch();
    buttons->addWidget(foot.OkBtn);
    buttons->addWidget(foot.CancelBtn);
    // The callback is moved into the connection, so it stays usable after this function returns.
    // Having the dialog as context ends the connection along with it.
    QObject::connect(foot.CalcBtn, &QPushButton::clicked, &dialog,
                     [&dialog, calc = std::move(calc)] { ui::guarded(calc, &dialog); });
    QObject::connect(foot.OkBtn, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(foot.CancelBtn, &QPushButton::clicked, &dialog, &QDialog::reject);

    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(header);
    layout->addLayout(measurers);
    layout->addWidget(rest);
    layout->addWidget(foot.ReportMemo);
    layout->addLayout(buttons);
    return foot;
}

} // namespace internal

// The refusal itself chooses between the error window and a plain message. The error object is
// built just to be displayed and is not thrown, so the caller carries on normally after either
// one.
void ReportSpiritRefusal(const TSpiritRefusal &Refusal, QObject *Sender)
{
    if (Refusal.ToExceptionWindow) {
        const rtl::Error error(Refusal.Message);
        ui::dispatchException(&error, Sender);
        return;
    }
    ui::DialogService::instance().ShowMessage(Refusal.Message);
}

// Volumes are loaded in the initializer list because the body needs their number to size the grid.
// They are not read again, so the columns and the volumes given to the calculation always match.
TMernikyForm2::TMernikyForm2(const QString &Ident, int cdMain, const QString &Obozn, QWidget *parent)
    : QDialog(parent)
    , m_volumes(AlcMeasurers(Ident))
{
    setObjectName(QStringLiteral("MernikyForm2"));
    setWindowTitle(QStringLiteral("Ввод спирта по мерникам"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Номенклатура:"), this));
    MainCodeEdit = readOnlyGrey(QString::number(cdMain), "MainCodeEdit", this);
    MainCodeEdit->setMaximumWidth(80);
    internal::FitToText(*MainCodeEdit, MainCodeEdit->text());
    top->addWidget(MainCodeEdit);
    OboznEdit = readOnlyGrey(Obozn, "OboznEdit", this);
    internal::FitToText(*OboznEdit, Obozn);
    top->addWidget(OboznEdit, 1);
    top->addWidget(new QLabel(QStringLiteral("Крепость"), this));
    StrengthEdit = new QLineEdit(this);
    StrengthEdit->setObjectName(QStringLiteral("StrengthEdit"));
    StrengthEdit->setMaximumWidth(70);
    internal::FitToText(*StrengthEdit, internal::WidestStrength());
    top->addWidget(StrengthEdit);

    // Measurer k owns columns 2k and 2k + 1, temperature and then tank: three measurers make six
    // columns, and the second one has columns 2 and 3.
    const int columns = static_cast<int>(m_volumes.size()) * 2;
    MernikGrid = new QTableWidget(kRowCount, columns, this);
    MernikGrid->setObjectName(QStringLiteral("MernikGrid"));
    MernikGrid->horizontalHeader()->hide();
    MernikGrid->verticalHeader()->hide();
    // The minimum is lowered along with the default height, as a style's larger minimum would
    // otherwise keep the rows taller than kRowHeight.
    MernikGrid->verticalHeader()->setMinimumSectionSize(kRowHeight);
    MernikGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    MernikGrid->setTabKeyNavigation(true);
    MernikGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    for (int k = 0; k < static_cast<int>(m_volumes.size()); ++k) {
        MernikGrid->setItem(0, 2 * k, fixedItem(QStringLiteral("Мерник")));
        MernikGrid->setItem(1, 2 * k, fixedItem(rtl::floatToStr(m_volumes[static_cast<size_t>(k)])));
        MernikGrid->setItem(0, 2 * k + 1, fixedItem(QString()));
        MernikGrid->setItem(1, 2 * k + 1, fixedItem(QStringLiteral("Цистерна")));
        MernikGrid->setColumnWidth(2 * k, kColumnWidth);
        MernikGrid->setColumnWidth(2 * k + 1, kColumnWidth);
        for (int row = kFirstFillingRow; row < kRowCount; ++row) {
            // Each filling cell needs an item from the start: a new table has none, and Input()
            // reads the text through the item without a null check.
            MernikGrid->setItem(row, 2 * k, new QTableWidgetItem);
            MernikGrid->setItem(row, 2 * k + 1, new QTableWidgetItem);
        }
    }
    // Every filling in sight: no scrolling between the rows of a measurer.
    MernikGrid->setMinimumHeight(kRowCount * kRowHeight + 2 * MernikGrid->frameWidth() + 2);
    // Wide enough for all columns up to a limit. Three measurers need 6 * 76 = 456 pixels plus the
    // frame; ten would need 1520 and are cut to 1400, with the rest reached by scrolling.
    MernikGrid->setMinimumWidth(std::min(columns * kColumnWidth + 2 * MernikGrid->frameWidth() + 2, 1400));
    connect(MernikGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { ui::guarded([&] { cellEntered(row, column); }, this); });

    auto *grid = new QVBoxLayout;
    grid->addWidget(MernikGrid);
    const internal::SpiritDialogFoot foot = internal::buildSpiritDialog(*this, top, grid, [this] { CalcBtnClick(); });
    OstVolEdit = foot.OstVolEdit;
    OstTankEdit = foot.OstTankEdit;
    ReportMemo = foot.ReportMemo;
    CalcBtn = foot.CalcBtn;
    OkBtn = foot.OkBtn;
    CancelBtn = foot.CancelBtn;
    // The width follows the grid between 520 and 1440: three measurers give 456 + 40 = 496 and are
    // raised to 520, four give 648, and ten give 1560 and are cut to 1440.
    resize(std::max(520, std::min(columns * kColumnWidth + 40, 1440)), 640);
    StrengthEdit->setFocus();
}

TMernikyForm2::~TMernikyForm2() = default;

// Runs whenever the current cell changes, for temperature and tank columns alike. With 20 in the
// first filling, moving down the column puts 20 into each empty cell on the way, while a cell that
// already has text is kept. The first filling is left out because only the heading stands above
// it, and a negative column means there is no current cell.
void TMernikyForm2::cellEntered(int row, int column)
{
    // A filling below the second one repeats the cell above until typed over.
    if (row <= kFirstFillingRow || column < 0)
        return;
    QTableWidgetItem *item = MernikGrid->item(row, column);
    const QTableWidgetItem *above = MernikGrid->item(row - 1, column);
    if (item && above && item->text().trimmed().isEmpty())
        item->setText(above->text());
}

// Row is passed as the grid's own row number, starting at kFirstFillingRow and not at 0, so that a
// refusal can be used for setCurrentCell unchanged. Blank cells are passed on too. The checks and
// message texts keep the defaults of TSpiritInput.
TSpiritInput TMernikyForm2::Input() const
{
    TSpiritInput input;
    input.Strength = StrengthEdit->text();
    input.Volumes = m_volumes;
    for (int k = 0; k < static_cast<int>(m_volumes.size()); ++k)
        for (int row = kFirstFillingRow; row < kRowCount; ++row)
            input.Fillings.push_back(
                {k, row, MernikGrid->item(row, 2 * k)->text(), MernikGrid->item(row, 2 * k + 1)->text()});
    input.RemainderVolume = OstVolEdit->text();
    input.RemainderTank = OstTankEdit->text();
    return input;
}

void TMernikyForm2::showRefusal(const TSpiritRefusal &refusal)
{
    switch (refusal.Field) {
    case TSpiritField::Strength:
        StrengthEdit->setFocus();
        break;
    case TSpiritField::Temperature:
    case TSpiritField::Tank: {
        // The tank is the right-hand column of the pair: a refused tank of measurer 1 leads to
        // column 3, its temperature to column 2.
        const int column = 2 * refusal.Measurer + (refusal.Field == TSpiritField::Tank ? 1 : 0);
        MernikGrid->setFocus();
        // Selecting the cell must not fill it from the one above.
        const QSignalBlocker block(MernikGrid);
        MernikGrid->setCurrentCell(refusal.Row, column);
        break;
    }
    case TSpiritField::RemainderVolume:
        OstVolEdit->setFocus();
        break;
    case TSpiritField::RemainderTank:
        OstTankEdit->setFocus();
        break;
    // Volumes are fixed heading cells here, so there is no field to go to; the message below is
    // still shown.
    case TSpiritField::Volume:
    case TSpiritField::None:
        break;
    }
    ReportSpiritRefusal(refusal, this);
}

// The outcome is stored before a refusal is shown, so Result() already matches the message the
// user sees.
bool TMernikyForm2::Calculate()
{
    m_result = CalculateSpirit(Input(), VolumeExpanceGet);
    if (m_result.Refusal)
        showRefusal(*m_result.Refusal);
    return m_result.ok();
}

void TMernikyForm2::CalcBtnClick()
{
    if (!Calculate())
        return;
    // Reached only after a successful calculation; a refusal leaves the previous report standing.
    ReportMemo->setPlainText(SpiritReport(m_result).join(QLatin1Char('\n')));
}

// Accepting recalculates from the present cells, so the result handed to the caller is never older
// than the input. If the calculation is refused or breaks off, ok is still false and the dialog
// stays open; cancelling skips the check.
void TMernikyForm2::done(int r)
{
    if (r == QDialog::Accepted) {
        bool ok = false;
        ui::guarded([&] { ok = Calculate(); }, this);
        if (!ok)
            return;
    }
    QDialog::done(r);
}

} // namespace masterdata
