/*
 * Runs a modal search through the records of a data set for text in one field. The buttons lead to
 * FindNext, which moves the data set's own cursor and tests each record with currentMatches, so a
 * hit is simply the record the cursor stops on. m_found links one press to the next: it tells
 * whether the current record is an earlier hit to be stepped over. The typed text outlives the
 * form in a static string that the constructor reads and done writes.
 */
#include "controls/kiv_db_local_search_form.h"

#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace controls {

namespace {

QString &rememberedValue()
{
    static QString value;
    return value;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

TKivDBLocalSearchForm::TKivDBLocalSearchForm(data::Field &field, const QString &caption, QWidget *parent)
    : QDialog(parent)
    , m_field(field)
    , m_dataSet(&field.dataSet())
{
    setObjectName(QStringLiteral("KivDBLocalSearchForm"));
    setWindowTitle(QStringLiteral("Поиск"));
    ValueL = new QLabel(caption.trimmed().isEmpty() ? field.DisplayLabel() : caption, this);
    ValueL->setObjectName(QStringLiteral("ValueL"));
    ValueE = new QLineEdit(rememberedValue(), this);
    ValueE->setObjectName(QStringLiteral("ValueE"));
    ForwardBtn = button(this, "ForwardBtn", QStringLiteral("Вперед"));
    ForwardBtn->setDefault(true);
    BackBtn = button(this, "BackBtn", QStringLiteral("Назад"));
    CloseBtn = button(this, "CloseBtn", QStringLiteral("Закрыть"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ForwardBtn);
    buttons->addWidget(BackBtn);
    buttons->addWidget(CloseBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ValueL);
    layout->addWidget(ValueE);
    layout->addLayout(buttons);
    // New text may match the record the cursor is already on, so that record must be tested again
    // rather than skipped.
    connect(ValueE, &QLineEdit::textEdited, this, [this] { m_found = false; });
    connect(ForwardBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { FindNext(true); }, this); });
    connect(BackBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { FindNext(false); }, this); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TKivDBLocalSearchForm::~TKivDBLocalSearchForm() = default;

void TKivDBLocalSearchForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// Accepting, rejecting and closing the window all pass through here, so the text is kept however
// the dialog ends.
void TKivDBLocalSearchForm::done(int result)
{
    rememberedValue() = ValueE->text();
    QDialog::done(result);
}

// The caller must pass value already in upper case. An empty value is contained in any text and so
// matches every record.
bool TKivDBLocalSearchForm::currentMatches(const QString &value) const
{
    return m_field.AsString().toUpper().contains(value);
}

void TKivDBLocalSearchForm::FindNext(bool Forward)
{
    data::DataSet *set = m_dataSet.data();
    if (!set || !set->Active())
        return;
    const QString value = ValueE->text().toUpper();
    // If a caller has already disabled the controls, they are left for that caller to enable.
    const bool disable = !set->ControlsDisabled();
    if (disable)
        set->DisableControls();
    bool hit = false;
    try {
        const auto step = [&] { Forward ? set->Next() : set->Prior(); };
        const auto atEnd = [&] { return Forward ? set->Eof() : set->Bof(); };
        const auto scan = [&] {
            while (!atEnd()) {
                if (currentMatches(value))
                    return true;
                step();
            }
            return false;
        };
        // a record just found is passed over, or the search would stay on it
        if (m_found && currentMatches(value))
            step();
        hit = scan();
        // The second pass covers the whole set, the starting record included. With five records
        // and the sole match at 3, a repeated forward search steps to 4, runs past 5, restarts at
        // 1 and stops at 3 again.
        if (!hit) {
            Forward ? set->First() : set->Last();
            hit = scan();
        }
    } catch (...) {
        if (disable)
            set->EnableControls();
        throw;
    }
    if (disable)
        set->EnableControls();
    m_found = hit;
    if (!hit)
        ui::DialogService::instance().InfoBox(QStringLiteral("Не найдено!"));
}

void ShowLocalSearch(data::Field &Field, const QString &Caption)
{
    TKivDBLocalSearchForm form(Field, Caption, QApplication::activeWindow());
    form.exec();
}

} // namespace controls
