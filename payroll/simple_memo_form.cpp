/*
 * Shows a text in a read-only window and prints it through the report engine. The memo widget is
 * the single store of the text: SetText fills it, and printing reads it back and turns its lines
 * into rows of an in-memory source. The embedded module lays these rows out, and a replaceable
 * function shared by the forms receives the report. The window also posts a notice to the main
 * window when it is shown and when a close is accepted.
 */
#include "payroll/simple_memo_form.h"

#include "platform/report/memory_source.h"
#include "platform/report/module.h"
#include "platform/report/preview_window.h"
#include "platform/report/report.h"
#include "platform/ui/guarded.h"
#include "platform/ui/view_notify.h"
#include "views/view_form.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace payroll {

namespace {

TSimpleMemoForm::Previewer &previewer()
{
    // Built at the first call and kept for the life of the program, so a replacement set once
    // holds for later forms too.
    static TSimpleMemoForm::Previewer show = [](report::Report &r) { report::PreviewWindow::showReport(r); };
    return show;
}

// One text object, "Memo1", printed once for each line of the memo: a text
// longer than a page goes on over the next.
const char kMemoBody[] = R"(<module version="1">
  <report name="frReport1" tag="2" title="Текст">
    <page name="Page1" width="297" height="210" landscape="true"
          marginLeft="10" marginTop="10" marginRight="10" marginBottom="10">
      <band kind="masterData" name="MasterData1" height="3.6" source="MemoDS">
        <text name="Memo1" left="0" top="0" width="277" height="3.6" font="DejaVu Sans Mono"
              size="7">[MemoDS.LINE]</text>
      </band>
    </page>
  </report>
</module>)";

} // namespace

TSimpleMemoForm::TSimpleMemoForm(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("SimpleMemoForm"));
    resize(435, 300);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout();
    auto *print = new QToolButton(this);
    print->setObjectName(QStringLiteral("PrintSBtn"));
    print->setText(QStringLiteral("Печать"));
    print->setToolTip(QStringLiteral("Печать"));
    print->setToolButtonStyle(Qt::ToolButtonTextOnly);
    PrintSBtn = print;
    top->addWidget(print);
    top->addStretch();
    layout->addLayout(top);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(Memo, 1);
    connect(print, &QToolButton::clicked, this, [this] { ui::guarded([this] { PrintSBtnClick(); }, this); });
}

void TSimpleMemoForm::keyPressEvent(QKeyEvent *event)
{
    // Escape with a modifier held, like other keys, goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TSimpleMemoForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ui::postViewNotify(ui::mainWindow(), ui::WM_VIEWNOTIFY, views::kNotifyShown, ui::windowPayload(this));
}

void TSimpleMemoForm::closeEvent(QCloseEvent *event)
{
    // The base handler runs first because the event's final state decides the notice: a refused
    // close must leave the window listed.
    QWidget::closeEvent(event);
    if (event->isAccepted())
        ui::postViewNotify(ui::mainWindow(), ui::WM_VIEWNOTIFY, views::kNotifyClosed, ui::windowPayload(this));
}

void TSimpleMemoForm::SetText(const QString &text)
{
    Memo->setPlainText(text);
}

QString TSimpleMemoForm::Text() const
{
    return Memo->toPlainText();
}

void TSimpleMemoForm::SetPreviewer(Previewer show)
{
    // An empty function would throw when called, so the default preview takes its place and
    // PrintSBtnClick can call without a check.
    previewer() = show ? std::move(show) : [](report::Report &r) { report::PreviewWindow::showReport(r); };
}

void TSimpleMemoForm::PrintSBtnClick()
{
    report::Module module;
    module.load(QByteArray(kMemoBody));
    // LINE and, below, MemoDS must match the names in kMemoBody. The source is a local handed over
    // by address, so the previewer has to be done with the report when it returns.
    report::MemorySource lines({QStringLiteral("LINE")});
    // Blank lines stay as rows: "a", an empty line and "b" give three rows, and an empty memo
    // gives one empty row.
    for (const QString &line : Memo->toPlainText().split(QLatin1Char('\n')))
        lines.appendRow({line});
    report::Report *frReport1 = module.reports().front();
    frReport1->addSource(QStringLiteral("MemoDS"), &lines);
    frReport1->setTitle(windowTitle());
    previewer()(*frReport1);
}

} // namespace payroll
