/*
 * Builds the price list's settings window as three groups of nine check boxes and moves their
 * states to and from the firm's settings. Init sets the caption and fills the boxes through
 * PriceColumnInSet; the save button and F2 both lead to Save, which writes the boxes back in one
 * transaction. PriceBoxKey gives both the object name of a box and the key it is saved under. Sets
 * count from 1 in the methods and from 0 in m_boxes, and Box makes the shift.
 */
#include "masterdata/price_options_form.h"

#include "masterdata/price_options.h"
#include "platform/data/transaction.h"
#include "platform/ui/guarded.h"
#include "shell/services/db_ini_file.h"
#include "shell/services/drug_data_module.h"
#include "shell/services/store_vars.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>

namespace masterdata {

TPriceOptionsForm::TPriceOptionsForm(QWidget *parent)
    : TViewForm(parent)
{
    setObjectName(QStringLiteral("PriceOptionsForm"));
    setWindowTitle(QStringLiteral("Настройки прайс-листа"));
    resize(420, 220);

    static const char *const captions[9] = {"1", "2", "3", "4", "5", "6", "7", "Вход", "Вход сред."};
    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    for (int s = 0; s < 3; ++s) {
        auto *group = new QGroupBox(QStringLiteral("Ctrl+") + QString::number(s + 1), central);
        group->setObjectName(QStringLiteral("SetBox") + QString::number(s + 1));
        auto *grid = new QGridLayout(group);
        // The index c is also the index into PriceColumnKeys, so the captions have to stay in that
        // order. Box 7 goes to row 0 of the second grid column, box 8 to row 1.
        for (int c = 0; c < 9; ++c) {
            auto *box = new QCheckBox(QString::fromUtf8(captions[c]), group);
            box->setObjectName(PriceBoxKey(c, s + 1));
            // Seven prices in one column, the two incoming ones beside them.
            if (c < 7)
                grid->addWidget(box, c, 0);
            else
                grid->addWidget(box, c - 7, 1);
            m_boxes[s][c] = box;
        }
        row->addWidget(group);
    }
    setCentralWidget(central);

    SaveBtn =
        makeSpeedButton(SpeedBtnPanel, QStringLiteral("SaveBtn"), QStringLiteral("Сохранить"), QStringLiteral("Save"));
    addSpeedButton(SaveBtn);
    SaveMI = new QAction(QStringLiteral("Сохранить"), this);
    SaveMI->setObjectName(QStringLiteral("SaveMI"));
    SaveMI->setShortcut(QKeySequence(Qt::Key_F2));
    SaveMI->setShortcutContext(Qt::WindowShortcut);
    // With no action in the menu yet, value(0) gives a null pointer and insertAction then appends.
    MainMI->insertAction(MainMI->actions().value(0), SaveMI);
    MainMI->insertSeparator(CloseMI);
    connect(SaveBtn, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { SaveMIClick(); }, this); });
    connect(SaveMI, &QAction::triggered, this, [this] { ui::guarded([this] { SaveMIClick(); }, this); });
}

int TPriceOptionsForm::Firm() const
{
    // The window edits the sets of the list that opened it, which names its
    // firm in the caption; without a view, the session's firm.
    if (const auto *view = dynamic_cast<const TPriceOptions *>(View()))
        return view->cdClientSelf();
    return shell::StoreVars ? shell::StoreVars->cdClientSelf() : 0;
}

// Box(7, 2) is m_boxes[1][7]. An index out of range gives null, so a caller with unchecked numbers
// has to test the result.
QCheckBox *TPriceOptionsForm::Box(int column, int set) const
{
    if (column < 0 || column >= 9 || set < 1 || set > 3)
        return nullptr;
    return m_boxes[set - 1][column];
}

// The base class goes first and may cancel, in which case caption and boxes stay as the
// constructor left them.
void TPriceOptionsForm::Init(bool SelectMode, bool &Cancel)
{
    TViewForm::Init(SelectMode, Cancel);
    if (Cancel)
        return;
    setWindowTitle(TPriceOptions::CaptionFor(Firm()));
    readBoxes();
}

// Both loops keep to the ranges Box accepts, so its result is used without a null test. A column
// without a setting comes out checked.
void TPriceOptionsForm::readBoxes()
{
    const int firm = Firm();
    for (int s = 1; s <= 3; ++s)
        for (int c = 0; c < 9; ++c)
            Box(c, s)->setChecked(PriceColumnInSet(firm, c, s));
}

bool TPriceOptionsForm::Save()
{
    // Tested before the transaction starts, because both the settings and the database are needed
    // below.
    if (!shell::DBIni || !shell::DrugDataModule)
        return false;
    const int firm = Firm();
    const QString from = shell::StoreVars ? shell::StoreVars->StopDate() : QString();
    // All 27 or none: a failure half-way leaves the sets as they were.
    data::Transaction transaction(shell::DrugDataModule->MainBase());
    for (int s = 1; s <= 3; ++s)
        for (int c = 0; c < 9; ++c)
            shell::DBIni->SetOptBool(firm, 0, QString(), from, QString(), 0, QString(), 0, QStringLiteral("Prices"),
                                     PriceBoxKey(c, s), Box(c, s)->isChecked());
    transaction.commit();
    return true;
}

void TPriceOptionsForm::SaveMIClick()
{
    Save();
}

} // namespace masterdata
