/*
 * Shows the additional fields of a query as an editable two-column table and carries edits back
 * into them. A data link turns the opening or closing of the data set into Reload, which rebuilds
 * the rows from the field object; an edit runs the other way, through cellChanged and cellEdited
 * into SetValue and setModified. Two flags keep these paths apart: m_loading mutes cellChanged
 * while code fills cells, and m_listModified tells setModified which list made the change.
 */
#include "controls/ob_add_field_list.h"

#include "controls/additional_fields_edit_form.h"
#include "controls/kiv_query.h"
#include "controls/ob_additional_fields.h"
#include "platform/data/data_source.h"
#include "platform/ui/guarded.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>

namespace controls {

class TobAddFieldList::Link final : public data::DataLink
{
public:
    explicit Link(TobAddFieldList &list)
        : m_list(list)
    {}

protected:
    void activeChanged() override
    {
        ui::guarded([this] { m_list.Reload(); }, &m_list);
    }

private:
    TobAddFieldList &m_list;
};

TobAddFieldList::TobAddFieldList(QWidget *parent)
    : QTableWidget(parent)
    , m_link(std::make_unique<Link>(*this))
{
    setObjectName(QStringLiteral("AddFieldList"));
    setColumnCount(2);
    setHorizontalHeaderLabels({QString(), QStringLiteral("Значения полей")});
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(18);
    setColumnWidth(0, 100);
    setColumnWidth(1, 250);
    setRowCount(1);
    InternalPopupMenu = new QMenu(this);
    InternalPopupMenu->setObjectName(QStringLiteral("InternalPopupMenu"));
    QAction *settings = InternalPopupMenu->addAction(QStringLiteral("Настройки"));
    settings->setObjectName(QStringLiteral("SettingsMI"));
    connect(settings, &QAction::triggered, this, [this] {
        ui::guarded(
            [this] {
                if (TobAdditionalFields *f = fields())
                    ShowAdditionalFieldsEditor(*f, *query(), this);
            },
            this);
    });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { InternalPopupMenu->popup(viewport()->mapToGlobal(at)); });
    connect(this, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_loading)
            ui::guarded([&] { cellEdited(row, column); }, this);
    });
    Reload();
}

TobAddFieldList::~TobAddFieldList()
{
    // m_query is null here if the query was destroyed first or has called ForgetQuery, so there is
    // nothing left to unregister from.
    if (m_query)
        m_query->UnregisterAddFieldList(this);
    m_link->setDataSource(nullptr);
}

TKivQuery *TobAddFieldList::query() const
{
    return m_query;
}

TobAdditionalFields *TobAddFieldList::fields() const
{
    // a query going away still tells its data source, after its fields went
    return m_query && !m_query->isDestroying() ? m_query->OwnAddFields() : nullptr;
}

void TobAddFieldList::ForgetQuery(const TKivQuery *query)
{
    // The comparison keeps a late notice from a former query from dropping the one the list is
    // bound to now.
    if (m_query == query)
        m_query = nullptr;
}

void TobAddFieldList::SetDataSource(data::DataSource *source)
{
    if (source == m_source)
        return;
    if (m_query)
        m_query->UnregisterAddFieldList(this);
    m_source = source;
    // The query is looked up at this point and then kept. A null source or a data set of another
    // class leaves m_query null, and Reload then shows a single blank row.
    m_query = source ? qobject_cast<TKivQuery *>(source->dataSet()) : nullptr;
    if (m_query)
        m_query->RegisterAddFieldList(this);
    m_link->setDataSource(source);
    Reload();
}

void TobAddFieldList::Reload()
{
    // Filling cells raises cellChanged as typing does; without the flag each new item would come
    // back as a user's edit.
    m_loading = true;
    const TobAdditionalFields *f = fields();
    const bool ready = f && f->IsReady();
    const int count = ready ? f->Count() : 0;
    clearContents();
    setRowCount(count == 0 ? 1 : count);
    const QStringList names = ready ? f->Names() : QStringList();
    for (int i = 0; i < count; ++i) {
        auto *name = new QTableWidgetItem(names.value(i));
        name->setFlags(Qt::ItemIsEnabled);
        setItem(i, 0, name);
        setItem(i, 1, new QTableWidgetItem(f->Values().value(i)));
    }
    if (count == 0) {
        auto *empty = new QTableWidgetItem;
        empty->setFlags(Qt::ItemIsEnabled);
        setItem(0, 0, empty);
        auto *value = new QTableWidgetItem;
        value->setFlags(Qt::ItemIsEnabled);
        setItem(0, 1, value);
    }
    m_loading = false;
    m_listModified = false;
}

void TobAddFieldList::setRowValue(int row, const QString &value)
{
    // Row 3 is table row 2. A row without a cell is silently ignored.
    if (QTableWidgetItem *cell = item(row - 1, 1))
        cell->setText(value); // cellChanged does the rest
}

void TobAddFieldList::cellEdited(int row, int column)
{
    TobAdditionalFields *f = fields();
    if (column != 1 || !f || row < 0 || row >= f->Count())
        return;
    const QString text = item(row, 1)->text();
    const QString clean = TobAdditionalFields::cleanValue(text);
    if (clean != text) { // the cell shows what is kept
        // A pasted "a", line break, "b" is shown as "a b". The flag stops this correction from
        // entering cellEdited a second time.
        m_loading = true;
        item(row, 1)->setText(clean);
        m_loading = false;
    }
    if (clean == f->Values().value(row))
        return;
    f->SetValue(row, clean);
    // Must be set before setModified, which reloads the lists not marked this way; a reload here
    // would rebuild the cell being edited. In the other branch setModified would return at once,
    // hence the loop.
    m_listModified = true;
    if (f->Modified()) {
        // already modified: the other lists learn of this value now
        for (TobAddFieldList *other : m_query->AddFieldLists())
            if (other != this)
                other->Reload();
    } else {
        f->setModified(true);
    }
    m_listModified = false;
    emit valuesChanged();
}

} // namespace controls
