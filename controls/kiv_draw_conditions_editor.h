#pragma once

#include "controls/kiv_collection_editor.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace controls {

class TKivDrawConditions;
class TKivDrawConditionsEditor;

// The item panel of the row-colouring editor: condition, font, background,
// comment and the sample "Пример" of the resulting look.
class TKivDrawConditionsEditForm : public QWidget
{
    Q_OBJECT

public:
    explicit TKivDrawConditionsEditForm(QWidget *parent = nullptr);

    TKivDrawConditionsEditor *Editor = nullptr;
    QPlainTextEdit *ConditionMemo;
    QLabel *ErrorLabel; // the current condition's compile error
    QLineEdit *FontEdit;
    QToolButton *FontBtn;
    QCheckBox *DefaultFontCheck;
    QLineEdit *ColorEdit;
    QToolButton *ColorBtn;
    QCheckBox *DefaultColorCheck;
    QLineEdit *CommentEdit;
    QLineEdit *SampleEdit;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The editor of a grid's row-colouring rules ("Раскраска строк"). Every
// change reaches the rules at once, so the grid behind the window shows it.
class TKivDrawConditionsEditor : public TKivCollectionEditor
{
public:
    explicit TKivDrawConditionsEditor(TKivDrawConditions &conditions);

    [[nodiscard]] TKivDrawConditionsEditForm *form() const;
    // Stores the panel into the selected rule and shows it again (a check
    // box clicked, the condition or comment left).
    void PanelChanged();
    void ChooseFont();
    void ChooseColor();

protected:
    void GetCaption(QString &text) override;
    int GetCount() override;
    void GetItemName(int index, QString &name) override;
    void ShowItem(int index) override;
    void StoreItem(int index) override;
    void AddItem() override;
    void DeleteItem(int index) override;
    void ClearItems() override;
    void BindPanel() override;
    void MoveItem(int from, int to) override;

private:
    void enableFields();

    TKivDrawConditions &m_conditions;
    bool m_loading = false;
};

// Runs the row-colouring editor on the rules.
void EditDrawConditions(TKivDrawConditions &conditions);

} // namespace controls
