#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QListWidget;
class QPushButton;
class QScrollArea;

namespace controls {

class TKivCollectionEditor;

// The window of a collection editor: the list (lines "i: name", reordered by
// dragging), "Добавить", "Удалить", "Удалить все" and the item panel.
class TKivCollectionEditForm : public QDialog
{
    Q_OBJECT

public:
    explicit TKivCollectionEditForm(TKivCollectionEditor &editor);

    QListWidget *List;
    QPushButton *AddBtn;
    QPushButton *DeleteBtn;
    QPushButton *ClearBtn;
    QScrollArea *ItemArea;

protected:
    void done(int result) override;

private:
    TKivCollectionEditor &m_editor;
};

// A small framework of modal list editors: a descendant supplies the items
// through the ten virtual operations; the framework keeps the list, the
// buttons and the item panel in step.
class TKivCollectionEditor
{
public:
    // Makes the item panel inside the window's item area.
    using PanelClass = std::function<QWidget *(QWidget *parent)>;
    explicit TKivCollectionEditor(PanelClass panelClass);
    virtual ~TKivCollectionEditor();
    TKivCollectionEditor(const TKivCollectionEditor &) = delete;
    TKivCollectionEditor &operator=(const TKivCollectionEditor &) = delete;

    // Shows the window modally and frees it afterwards.
    void Execute();
    // The window built and filled but not shown (Execute runs it); Close
    // stores the selected item and frees it.
    TKivCollectionEditForm *Open();
    void Close();
    [[nodiscard]] TKivCollectionEditForm *Window() const { return m_window.get(); }
    [[nodiscard]] QWidget *Panel() const { return m_panel; }
    // The selected index of the list; -1 without a window.
    [[nodiscard]] int GetSelectedIndex() const;

    // The list's actions, as the buttons, a click and a drag run them.
    void AddClick();
    void DeleteClick();
    void ClearClick();
    // A line became the selected one; the previously selected item is stored first.
    void SelectLine(int line, int previous = -1);
    void DropLine(int dragged, int target);
    // The item panel was left: the selected item is stored and its line rewritten.
    void PanelLeft();

protected:
    virtual void GetCaption(QString &text);
    virtual int GetCount();
    virtual void GetItemName(int index, QString &name);
    virtual void ShowItem(int index);
    virtual void StoreItem(int index);
    virtual void AddItem();
    virtual void DeleteItem(int index);
    virtual void ClearItems();
    virtual void BindPanel();
    virtual void MoveItem(int from, int to);

private:
    friend class TKivCollectionEditForm;
    void fillList();
    [[nodiscard]] QString lineText(int index);
    void updateArea();

    PanelClass m_panelClass;
    std::unique_ptr<TKivCollectionEditForm> m_window; // a top-level window of its own
    QPointer<QWidget> m_panel;
    bool m_filling = false;
};

} // namespace controls
