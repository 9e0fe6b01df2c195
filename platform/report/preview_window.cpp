#include "platform/report/preview_window.h"

#include "platform/report/error.h"
#include "platform/report/export_filter.h"
#include "platform/report/preview_widget.h"
#include "platform/report/report.h"
#include "platform/report/report_printer.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"

#include <QActionGroup>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace report {

namespace {

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

const QString kPreparedFilter = QStringLiteral("prepared");

} // namespace

PreviewWindow::PreviewWindow(QWidget *parent)
    : QDialog(parent)
    , m_preview(new PreviewWidget(this))
    , m_pageLabel(new QLabel(this))
    , m_findEdit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    resize(900, 700);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Panel1"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);

    m_zoomButton = toolButton(bar, "ZoomBtn", QStringLiteral("100%"), QStringLiteral("Масштаб"));
    auto *menu = new QMenu(m_zoomButton);
    auto *group = new QActionGroup(menu);
    for (int percent : {200, 150, 120, 100, 75, 50, 25, 10}) {
        QAction *a = menu->addAction(QStringLiteral("%1%").arg(percent));
        a->setCheckable(true);
        a->setChecked(percent == 100);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, percent] { m_preview->setZoomPercent(percent); });
    }
    m_zoomButton->setMenu(menu);
    m_zoomButton->setPopupMode(QToolButton::InstantPopup);
    auto *width =
        toolButton(bar, "PageWidthZoomBtn", QStringLiteral("По ширине"), QStringLiteral("По ширине страницы"));
    auto *whole = toolButton(bar, "WholePageZoomBtn", QStringLiteral("Целиком"), QStringLiteral("Страница целиком"));
    auto *first = toolButton(bar, "FirstPageBtn", QStringLiteral("|<"), QStringLiteral("Первая страница"));
    auto *prior = toolButton(bar, "PriorPageBtn", QStringLiteral("<"), QStringLiteral("Предыдущая страница"));
    auto *next = toolButton(bar, "NextPageBtn", QStringLiteral(">"), QStringLiteral("Следующая страница"));
    auto *last = toolButton(bar, "LastPageBtn", QStringLiteral(">|"), QStringLiteral("Последняя страница"));
    auto *find = toolButton(bar, "FindBtn", QStringLiteral("Найти"), QStringLiteral("Поиск"));
    auto *print = toolButton(bar, "PrintBtn", QStringLiteral("Печать"), QStringLiteral("Печать"));
    auto *setup =
        toolButton(bar, "PageSetupBtn", QStringLiteral("Параметры страницы"), QStringLiteral("Параметры страницы"));
    auto *save = toolButton(bar, "SaveBtn", QStringLiteral("Сохранить"), QStringLiteral("Сохранить отчет"));
    auto *open = toolButton(bar, "OpenBtn", QStringLiteral("Открыть"), QStringLiteral("Загрузить отчет"));
    auto *close = toolButton(bar, "CloseBtn", QStringLiteral("Выход"), QStringLiteral("Выход"));
    m_findEdit->setObjectName(QStringLiteral("FindEdit"));
    m_findEdit->setPlaceholderText(QStringLiteral("Текст для поиска"));
    m_findEdit->setMaximumWidth(180);
    m_pageLabel->setObjectName(QStringLiteral("PageLabel"));
    for (QWidget *w : std::initializer_list<QWidget *>{m_zoomButton, width, whole, first, prior, m_pageLabel, next,
                                                       last, m_findEdit, find, print, setup, save, open})
        row->addWidget(w);
    row->addStretch();
    row->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);

    connect(width, &QToolButton::clicked, this, [this] { m_preview->setZoomMode(PreviewWidget::ZoomMode::PageWidth); });
    connect(whole, &QToolButton::clicked, this, [this] { m_preview->setZoomMode(PreviewWidget::ZoomMode::WholePage); });
    connect(first, &QToolButton::clicked, m_preview, &PreviewWidget::firstPage);
    connect(prior, &QToolButton::clicked, m_preview, &PreviewWidget::priorPage);
    connect(next, &QToolButton::clicked, m_preview, &PreviewWidget::nextPage);
    connect(last, &QToolButton::clicked, m_preview, &PreviewWidget::lastPage);
    connect(find, &QToolButton::clicked, this, &PreviewWindow::findNext);
    connect(m_findEdit, &QLineEdit::returnPressed, this, &PreviewWindow::findNext);
    connect(print, &QToolButton::clicked, this, [this] { ui::guarded([this] { this->print(); }, this); });
    connect(setup, &QToolButton::clicked, this, [this] { ui::guarded([this] { this->pageSetup(); }, this); });
    connect(save, &QToolButton::clicked, this, [this] { ui::guarded([this] { this->save(); }, this); });
    connect(open, &QToolButton::clicked, this, [this] { ui::guarded([this] { this->load(); }, this); });
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_preview, &PreviewWidget::pageChanged, this, &PreviewWindow::updatePageLabel);
    connect(m_preview, &PreviewWidget::zoomChanged, this,
            [this](double percent) { m_zoomButton->setText(QStringLiteral("%1%").arg(std::lround(percent))); });
    auto *findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, m_findEdit, [this] { m_findEdit->setFocus(); });
    auto *findAgain = new QShortcut(QKeySequence::FindNext, this);
    connect(findAgain, &QShortcut::activated, this, &PreviewWindow::findNext);
    updatePageLabel();
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::setReport(Report *report)
{
    m_report = report;
    m_preview->setReport(report);
    if (report) {
        if (!report->title().trimmed().isEmpty())
            setWindowTitle(QStringLiteral("Предварительный просмотр - ") + report->title());
        setPreparedReport(report->preparedReport());
    }
}

void PreviewWindow::setPreparedReport(const PreparedReport &prepared)
{
    m_preview->setPreparedReport(prepared);
    updatePageLabel();
}

void PreviewWindow::updatePageLabel()
{
    m_pageLabel->setText(QStringLiteral("Страница %1 из %2")
                             .arg(m_preview->pageCount() ? m_preview->currentPage() + 1 : 0)
                             .arg(m_preview->pageCount()));
}

void PreviewWindow::findNext()
{
    const QString text = m_findEdit->text();
    if (text.isEmpty()) {
        m_findEdit->setFocus();
        return;
    }
    if (!m_preview->find(text))
        ui::DialogService::instance().InfoBox(QStringLiteral("Текст \"%1\" не найден").arg(text));
}

bool PreviewWindow::saveTo(const QString &fileName, const QString &filterName, QString &error)
{
    if (filterName == kPreparedFilter) {
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || !m_preview->preparedReport().save(file) || !file.commit()) {
            error = QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, file.errorString());
            return false;
        }
        return true;
    }
    const auto filter = ExportFilters::find(filterName);
    if (!filter) {
        error = QStringLiteral("Неизвестный формат %1").arg(filterName);
        return false;
    }
    return ExportFilters::exportReport(*filter, m_preview->preparedReport(), fileName, error);
}

bool PreviewWindow::loadFrom(const QString &fileName, QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Не удалось открыть файл %1: %2").arg(fileName, file.errorString());
        return false;
    }
    PreparedReport prepared;
    try {
        prepared.load(file);
    } catch (const Error &e) {
        error = e.message();
        return false;
    }
    setPreparedReport(prepared);
    return true;
}

bool PreviewWindow::printTo(QPrinter &printer)
{
    const bool ok = ReportPrinter::print(m_preview->preparedReport(), printer, m_paperChosen);
    if (ok && m_report) {
        try {
            m_report->printed();
        } catch (const std::exception &e) {
            showError(QString::fromUtf8(e.what()));
        }
    }
    return ok;
}

void PreviewWindow::save()
{
    QStringList filters{QStringLiteral("Подготовленный отчёт (*.rpx)")};
    QStringList names{kPreparedFilter};
    for (const auto &f : ExportFilters::all()) {
        filters << QStringLiteral("%1 (*.%2)").arg(f->description(), f->extension());
        names << f->name();
    }
    QString chosen;
    QString fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить отчет"), QString(),
                                                    filters.join(QStringLiteral(";;")), &chosen);
    if (fileName.isEmpty())
        return;
    const int index = qMax(0, int(filters.indexOf(chosen)));
    const QString extension = index == 0 ? QStringLiteral("rpx") : ExportFilters::all()[size_t(index - 1)]->extension();
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QLatin1Char('.') + extension;
    QString error;
    if (!saveTo(fileName, names[index], error))
        showError(error);
}

void PreviewWindow::load()
{
    const QString fileName = QFileDialog::getOpenFileName(this, QStringLiteral("Загрузить отчет"), QString(),
                                                          QStringLiteral("Подготовленный отчёт (*.rpx)"));
    if (fileName.isEmpty())
        return;
    QString error;
    if (!loadFrom(fileName, error))
        showError(error);
}

void PreviewWindow::print()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setMinMax(1, qMax(1, m_preview->pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!printTo(*m_printer))
        showError(QStringLiteral("Не удалось начать печать"));
}

void PreviewWindow::pageSetup()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPageSetupDialog dialog(m_printer.get(), this);
    if (dialog.exec() == QDialog::Accepted)
        m_paperChosen = true;
}

void PreviewWindow::showError(const QString &text)
{
    ui::DialogService::instance().ErrorBox(text);
}

bool PreviewWindow::showReport(Report &report, QWidget *parent)
{
    if (!report.prepare())
        return false;
    PreviewWindow window(parent);
    window.setReport(&report);
    window.exec();
    return true;
}

} // namespace report
