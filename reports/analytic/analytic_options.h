#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;

namespace reports::analytic {

// The descriptor "Заполнить параметры функции" writes for a function N:
// the standard dialog, and N, N_by_firm, N_by_client, N_by_main and
// N_by_manager for the five X-axis modes.
[[nodiscard]] QString StandardDescriptor(const QString &functionName);

// Writes a template (a new one for key 0 or less) and returns its key; the
// texts are bound, so a template of any length is kept whole.
int SaveTemplate(int cdElement, const QString &name, const QString &code);
void DeleteTemplate(int cdElement);
void SaveFunctionDescriptor(int cdFunction, const QString &descriptorXML);

// "Настройки": the functions with their descriptors and the templates with
// their scripts, for administrators (the database refuses everyone else).
class TAnalyticOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TAnalyticOptionsDialog(int pageIndex, QWidget *parent = nullptr);
    ~TAnalyticOptionsDialog() override;

    [[nodiscard]] int PageIndex() const;

    QTabWidget *OptionsPC = nullptr;
    QTableWidget *FunctionsG = nullptr;
    QPlainTextEdit *FunctionXmlM = nullptr;
    QListWidget *TemplatesLB = nullptr;
    QLineEdit *TemplateNameE = nullptr;
    QPlainTextEdit *TemplateCodeM = nullptr;

private:
    void loadFunctions();
    void loadTemplates(int locate);
    void functionChanged();
    void templateChanged();
    void fillFunctionParams();
    void saveFunction();
    void newTemplate();
    void saveTemplate();
    void deleteTemplate();
    [[nodiscard]] int currentFunction() const;
    [[nodiscard]] int currentTemplate() const;
};

} // namespace reports::analytic
