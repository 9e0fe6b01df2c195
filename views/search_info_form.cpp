#include "views/search_info_form.h"

#include "controls/hot_button.h"
#include "controls/ref_grid.h"
#include "platform/data/data_source.h"
#include "platform/data/quoting.h"
#include "platform/ui/guarded.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace views {

namespace {

// Turns the first "__" into a dot, so "CLIENTREF__CLIENT" becomes "CLIENTREF.CLIENT"; a name
// without it comes back unchanged.
QString withDot(QString field)
{
    const qsizetype at = field.indexOf(QStringLiteral("__"));
    if (at >= 0)
        field.replace(at, 2, QStringLiteral("."));
    return field;
}

} // namespace

TSearchInfoForm::TSearchInfoForm(QWidget *parent)
    : QDialog(parent)
    , m_source(std::make_unique<data::DataSource>())
{
    setObjectName(QStringLiteral("SearchInfoForm"));
    setWindowTitle(QStringLiteral("Поиск"));
    ESearch = new QLineEdit(this);
    ESearch->setObjectName(QStringLiteral("ESearch"));
    ESearch->setMaxLength(80);
    auto *searchLabel = new QLabel(QStringLiteral("И&скомое значение"), this);
    searchLabel->setBuddy(ESearch);
    GridSearch = new controls::TRefGrid(this);
    GridSearch->setObjectName(QStringLiteral("GridSearch"));
    GridSearch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridSearch->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridSearch->setDataSource(m_source.get());
    GridSearch->SetStopModalEnter(true);
    auto *gridLabel = new QLabel(QStringLiteral("&Найденные значения"), this);
    gridLabel->setBuddy(GridSearch);
    auto button = [this](const char *name, const QString &text) {
        auto *b = new controls::THotButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        // A QDialog makes its push buttons auto-default, and a focused one would then take over
        // Enter; eventFilter alone is to choose the default button.
        b->setAutoDefault(false);
        return b;
    };
    SearchButton = button("SearchButton", QStringLiteral("&Искать"));
    GotoButton = button("GotoButton", QStringLiteral("&Выбрать"));
    GotoButton->setEnabled(false);
    CancelBtn = button("CancelBtn", QStringLiteral("&Отмена"));
    auto radio = [this](const char *name, const QString &text) {
        auto *r = new QRadioButton(text, this);
        r->setObjectName(QString::fromLatin1(name));
        return r;
    };
    SubRB = radio("SubRB", QStringLiteral("Подстрока"));
    MoreRB = radio("MoreRB", QStringLiteral("Больше равно"));
    LessRB = radio("LessRB", QStringLiteral("Меньше равно"));
    LikeRB = radio("LikeRB", QStringLiteral("По шаблону"));
    EqualRB = radio("EqualRB", QStringLiteral("Равно"));
    // The radio buttons share one parent, so Qt keeps them exclusive and checking another clears
    // this one.
    EqualRB->setChecked(true);
    UpCaseCB = new QCheckBox(QStringLiteral("Любой регистр"), this);
    UpCaseCB->setObjectName(QStringLiteral("UpCaseCB"));
    SortCB = new QCheckBox(QStringLiteral("Упорядочить"), this);
    SortCB->setObjectName(QStringLiteral("SortCB"));
    SrcIm = new QLabel(QStringLiteral("Поиск..."), this);
    SrcIm->setObjectName(QStringLiteral("SrcIm"));
    SrcIm->hide();

    auto *compare = new QVBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{EqualRB, SubRB, MoreRB, LessRB, LikeRB, UpCaseCB, SortCB})
        compare->addWidget(w);
    compare->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SrcIm);
    buttons->addStretch();
    buttons->addWidget(SearchButton);
    buttons->addWidget(GotoButton);
    buttons->addWidget(CancelBtn);
    auto *left = new QVBoxLayout;
    left->addWidget(searchLabel);
    left->addWidget(ESearch);
    left->addWidget(gridLabel);
    left->addWidget(GridSearch, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(compare);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(560, 360);

    connect(SearchButton, &QPushButton::clicked, this, [this] { ui::guarded([this] { SearchButtonClick(); }, this); });
    connect(GotoButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // A double click accepts under the same condition that enables GotoButton, so an empty grid
    // cannot close the window as a choice.
    connect(GridSearch, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_query && m_query->Active() && !m_query->IsEmpty())
            accept();
    });
    ESearch->installEventFilter(this);
    GridSearch->installEventFilter(this);
}

TSearchInfoForm::~TSearchInfoForm()
{
    // The grid is a child that the QDialog base deletes after m_source, a member, is gone, so it
    // has to let go of the source first.
    GridSearch->setDataSource(nullptr);
}

void TSearchInfoForm::SetQuery(shell::TReopenQuery *query)
{
    m_query = query;
    m_source->setDataSet(query);
    GridSearch->setDataSource(m_source.get());
    if (query && !query->sqlOrderBy.isEmpty())
        SortCB->setChecked(true);
    GotoButton->setEnabled(query && query->Active() && !query->IsEmpty());
}

// The window is reused between searches, so the focus returns to the text at each showing, and
// eventFilter then makes Search the default button.
void TSearchInfoForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ESearch->setFocus();
}

bool TSearchInfoForm::eventFilter(QObject *watched, QEvent *event)
{
    // The default button follows the focus: Search from the text, Select
    // from the found rows.
    if (event->type() == QEvent::FocusIn) {
        if (watched == ESearch)
            SearchButton->setDefault(true);
        else if (watched == GridSearch && m_query && m_query->Active() && !m_query->IsEmpty())
            GotoButton->setDefault(true);
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == ESearch)
            SearchButton->setDefault(false);
        else if (watched == GridSearch)
            GotoButton->setDefault(false);
    }
    return QDialog::eventFilter(watched, event);
}

// Rewrites the query's first condition and first order line and reopens it. With FieldWhere
// "CLIENTREF__CLIENT", the text "abc", LikeRB and UpCaseCB, the condition compares UpCaseStr
// (CLIENTREF.CLIENT) by like with the quoted value ABC%. An empty text removes the first condition
// instead.
void TSearchInfoForm::SearchButtonClick()
{
    if (!m_query)
        return;
    shell::TReopenQuery &q = *m_query;
    q.sqlTables.clear();
    if (q.sqlWhere.isEmpty())
        q.sqlWhere << QString();
    QString value = ESearch->text().trimmed();
    const QString field = withDot(FieldWhere);
    if (!value.isEmpty()) {
        QString expression = field;
        if (UpCaseCB->isChecked()) {
            // Field and value are both upper-cased; doing only one would miss matches that differ
            // in case.
            expression = QStringLiteral("UpCaseStr (") + field + QLatin1Char(')');
            value = value.toUpper();
        }
        // Equality has no branch of its own: it is what remains when no other button is checked.
        QString op = QStringLiteral(" = ");
        if (SubRB->isChecked()) {
            op = QStringLiteral(" CONTAINING ");
        } else if (MoreRB->isChecked()) {
            op = QStringLiteral(" >= ");
        } else if (LessRB->isChecked()) {
            op = QStringLiteral(" <= ");
        } else if (LikeRB->isChecked()) {
            op = QStringLiteral(" like ");
            // Without a wildcard, like would match only the whole text, so "abc" becomes "abc%"
            // and finds what begins with it; "a_c" is left as typed.
            if (!value.contains(QLatin1Char('%')) && !value.contains(QLatin1Char('_')))
                value += QLatin1Char('%');
        }
        // The value is a literal only through the one quoting helper.
        q.sqlWhere[0] = QLatin1Char('(') + expression + op + data::quoted(value) + QLatin1Char(')');
    } else {
        q.sqlWhere.removeFirst();
    }
    if (q.sqlOrderBy.isEmpty())
        q.sqlOrderBy << QString();
    // A hidden SortCB counts as not ticked, so hiding the box turns sorting off.
    if (!SortCB->isHidden() && SortCB->isChecked())
        q.sqlOrderBy[0] = field;
    else
        q.sqlOrderBy.removeFirst();
    SrcIm->show();
    // Painted at once because the reopening holds up the event loop, and an ordinary update would
    // come only after the search.
    SrcIm->repaint();
    struct Hide
    {
        QLabel *label;
        // Hides the label on the way out, also when reopening the query throws.
        ~Hide() { label->hide(); }
    } hide{SrcIm};
    q.ReopenKeepControls();
    const int rows = q.Active() ? q.RecordCount() : 0;
    GotoButton->setEnabled(rows > 0);
    // Several rows send the focus to the grid, where eventFilter makes Select the default; a
    // single row goes straight to Select; with none the focus stays put.
    if (rows > 1)
        GridSearch->setFocus();
    else if (rows == 1)
        GotoButton->setFocus();
}

} // namespace views
