/*
 * Builds one group of controls for each field the table marks as Extended and keeps the controls
 * in fields_, together with the field's row index. Edits go one way: a control's signal calls the
 * DesignEditor with that index, and nothing here changes a design itself. Values come back through
 * showDesign, which sets the controls with their signals blocked, so that showing a design is not
 * taken for an edit. The add functions fetch the panel's own layout and cast it to QVBoxLayout, so
 * the constructor has to install it before the first field is added.
 */
#include "app/panels/extendedpanel.h"

#include <QAction>
#include <QButtonGroup>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <span>
#include <string_view>

#include "app/panels/designeditor.h"
#include "app/widgets/readout.h"
#include "app/widgets/scrollbar.h"
#include "core/files/designfields.h"

using tessaly::DesignFields;

namespace {

// The length is passed along because a view need not end in a null character.
QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

/// Where a choice's buttons stand: a grid of columns, each word in its cell (counted
/// row by row from 0), shown with or without its label (without, the label is the
/// button's tool tip). A choice without a row here is one line of labelled buttons.
struct ChoiceGrid {
    std::string_view key;
    int columns;
    // Indexed by word number, so a choice with a grid can have at most eight words; the entries
    // must differ, or two buttons would share a cell.
    int cells[8];
    bool labels;
    /// A cell with a small raised square in it, the button the choice is about; -1: none.
    int centre;
};

// The light comes from one of the eight places around the button: a compass of buttons
// around a picture of the button, each where the light stands.
constexpr ChoiceGrid kChoiceGrids[] = {
    {"light-position", 3, {0, 1, 2, 5, 8, 7, 6, 3}, false, 4},
};

// A choice that says nothing until a text field is set is greyed out while it is empty:
// the texture's modes without a texture.
struct Needs {
    std::string_view key;
    std::string_view needs; // the text field's member name
};
constexpr Needs kNeeds[] = {
    {"texture-mode", "texture"},
};

/// The text field a row's control needs set to mean anything; nullptr: none.
const DesignFields::Row* neededBy(const DesignFields::Row& row) {
    // Rows are matched by key, while the field they need is looked up by its own name; a row
    // without an entry here is never greyed out.
    for (const Needs& n : kNeeds) {
        if (n.key == row.key) {
            return DesignFields::named(n.needs);
        }
    }
    return nullptr;
}

// The grid entry for a row, or nullptr for the default of one line of labelled buttons; addChoice
// tests for null before each use.
const ChoiceGrid* gridOf(const DesignFields::Row& row) {
    for (const ChoiceGrid& grid : kChoiceGrids) {
        if (grid.key == row.key) {
            return &grid;
        }
    }
    return nullptr;
}

} // namespace

ExtendedPanel::ExtendedPanel(QWidget* window, QAction* hideAction, DesignEditor& editor)
    : QGroupBox(QStringLiteral("Extended"), window), editor_(editor) {
    setObjectName(QStringLiteral("Extended"));
    setGeometry(kRect);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 8);
    column->setSpacing(2);
    setLayout(column);

    QFont underlined = font();
    underlined.setUnderline(true);
    const std::span<const DesignFields::Row> rows = DesignFields::all();
    // i counts every row of the table, the skipped ones too, because field.row must index
    // DesignFields::all() and not the panel's own list.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DesignFields::Row& row = rows[i];
        if (row.control.mode != DesignFields::Mode::Extended) {
            continue;
        }
        Field field;
        field.row = int(i);
        const QString object = fromView(row.control.object);
        auto* title = new QLabel(heading(row), this);
        title->setObjectName(object + QStringLiteral("Label"));
        title->setFont(underlined);
        column->addSpacing(1);
        column->addWidget(title);
        // Each add function fills the pointers of its own kind in field and leaves the others
        // null; showDesign and tabStops later tell the kinds apart by those pointers.
        switch (row.control.kind) {
        case DesignFields::ControlKind::Slider:
            addSlider(field, title);
            break;
        case DesignFields::ControlKind::Choice:
            addChoice(field);
            break;
        case DesignFields::ControlKind::FileChooser:
            addFileChooser(field);
            break;
        case DesignFields::ControlKind::TextBox:
            addTextBox(field);
            break;
        default:
            // A row marked Extended with a kind that has no case above ends the program at start,
            // so a mistake in the table cannot go unnoticed. The name is a view, hence the
            // explicit length.
            qFatal("design field %.*s: the Extended panel has no control of its kind",
                   int(row.name.size()), row.name.data());
        }
        // A copy goes into the vector and the local dies here, which is why the handlers capture
        // the row index and the widgets but never the Field itself.
        fields_.push_back(field);
    }
    column->addStretch(1);

    hide_ = new QPushButton(QStringLiteral("&Hide"), this);
    hide_->setObjectName(QStringLiteral("ExtendedHide"));
    hide_->setToolTip(hideAction->toolTip());
    hide_->setAutoDefault(true);
    connect(hide_, &QPushButton::clicked, hideAction, &QAction::trigger);
    column->addWidget(hide_);
    // A child hidden explicitly stays hidden when its window is shown, so the panel waits until it
    // is opened.
    hide();
}

// Lays out the slider with its read-out to the right. The read-out gets no text here and is not
// tied to the slider's signal; showDesign fills it.
void ExtendedPanel::addSlider(Field& field, const QLabel* heading) {
    const DesignFields::Row& row = DesignFields::all()[std::size_t(field.row)];
    auto* line = new QHBoxLayout;
    line->setSpacing(7);
    auto* bar = new ScrollBar(Qt::Horizontal, this);
    bar->setObjectName(fromView(row.control.object));
    bar->setRange(row.control.minimum, row.control.maximum);
    bar->setFixedHeight(13);
    auto* readout = new QLineEdit(this);
    readout->setObjectName(fromView(row.control.readout));
    readout->setFixedSize(33, 19);
    Readout::style(readout);
    // Read-outs show, they are no tab stop; the heading names the slider for the screen
    // reader.
    readout->setFocusPolicy(Qt::NoFocus);
    bar->setAccessibleName(heading->text());
    line->addWidget(bar, 1);
    line->addWidget(readout);
    static_cast<QVBoxLayout*>(layout())->addLayout(line);
    field.slider = bar;
    field.readout = readout;
    const int index = field.row;
    // isSliderDown tells the editor that the thumb is held, so the many values of one drag can
    // merge into one step; keys and clicks on the arrows arrive with held false.
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar, index](int value) { editor_.setField(index, value, bar->isSliderDown()); });
    // Breaking at both ends keeps a drag apart from the changes of the same slider just before and
    // just after it.
    connect(bar, &QScrollBar::sliderPressed, this, [this] { editor_.breakMerge(); });
    connect(bar, &QScrollBar::sliderReleased, this, [this] { editor_.breakMerge(); });
}

// A button's id in the group is the index of its word, and that index is also the field's value:
// setField receives it here and showDesign looks the button up by it.
void ExtendedPanel::addChoice(Field& field) {
    const DesignFields::Row& row = DesignFields::all()[std::size_t(field.row)];
    const QString object = fromView(row.control.object);
    const ChoiceGrid* grid = gridOf(row);
    const int columns = grid != nullptr ? grid->columns : int(row.words.size());
    auto* cells = new QGridLayout;
    cells->setHorizontalSpacing(grid != nullptr && !grid->labels ? 4 : 8);
    cells->setVerticalSpacing(2);
    auto* group = new QButtonGroup(this);
    group->setObjectName(object);
    group->setExclusive(true);
    for (std::size_t w = 0; w < row.words.size(); ++w) {
        const QString label = fromView(row.words[w].label);
        auto* button = new QRadioButton(this);
        button->setObjectName(object + QLatin1Char('-') + fromView(row.words[w].word));
        button->setAccessibleName(label);
        if (grid == nullptr || grid->labels) {
            button->setText(label);
        } else {
            button->setToolTip(label);
        }
        const int cell = grid != nullptr ? grid->cells[w] : int(w);
        cells->addWidget(button, cell / columns, cell % columns, Qt::AlignCenter);
        group->addButton(button, int(w));
    }
    if (grid != nullptr && grid->centre >= 0) {
        auto* picture = new QFrame(this);
        picture->setObjectName(object + QStringLiteral("Button"));
        picture->setFrameStyle(QFrame::Panel | QFrame::Raised);
        picture->setLineWidth(2);
        picture->setFixedSize(22, 14);
        cells->addWidget(picture, grid->centre / columns, grid->centre % columns, Qt::AlignCenter);
    }
    if (grid != nullptr && !grid->labels) {
        // The compass keeps to the left, its cells no wider than the buttons.
        cells->setColumnStretch(columns, 1);
    }
    static_cast<QVBoxLayout*>(layout())->addLayout(cells);
    field.choices = group;
    const int index = field.row;
    // A change of choice toggles two buttons, the one switched off and the one switched on. The
    // tab stop is updated for both signals, but the field is set for the checked one alone, so one
    // choice gives one edit.
    connect(group, &QButtonGroup::idToggled, this, [this, group, index](int id, bool checked) {
        followChecked(group);
        if (checked) {
            editor_.setField(index, id, false);
        }
    });
}

void ExtendedPanel::addFileChooser(Field& field) {
    const DesignFields::Row& row = DesignFields::all()[std::size_t(field.row)];
    const QString object = fromView(row.control.object);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    auto* choose = new QPushButton(QStringLiteral("&Choose..."), this);
    choose->setObjectName(object);
    choose->setAutoDefault(true);
    choose->setAccessibleName(QStringLiteral("Choose ") + fromView(row.label));
    auto* none = new QPushButton(QStringLiteral("No &") + fromView(row.label), this);
    none->setObjectName(object + QStringLiteral("None"));
    none->setAutoDefault(true);
    line->addWidget(choose);
    line->addWidget(none);
    auto* name = new QLabel(this);
    name->setObjectName(object + QStringLiteral("Name"));
    // With automatic detection, a file name that looks like markup would be shown as rich text.
    name->setTextFormat(Qt::PlainText);
    auto* box = static_cast<QVBoxLayout*>(layout());
    // The name stands above the two buttons, although it is made after them.
    box->addWidget(name);
    box->addLayout(line);
    field.choose = choose;
    field.fileName = name;
    field.none = none;
    const int index = field.row;
    connect(choose, &QPushButton::clicked, this, [this, index] { editor_.chooseFile(index); });
    connect(none, &QPushButton::clicked, this, [this, index] { editor_.clearFile(index); });
}

void ExtendedPanel::addTextBox(Field& field) {
    const DesignFields::Row& row = DesignFields::all()[std::size_t(field.row)];
    auto* box = new QLineEdit(this);
    box->setObjectName(fromView(row.control.object));
    box->setAccessibleName(heading(row));
    box->setFixedHeight(19);
    static_cast<QVBoxLayout*>(layout())->addWidget(box);
    field.text = box;
    const int index = field.row;
    // textEdited comes from the user's typing and not from setText, so filling the box from
    // showDesign does not return as an edit.
    connect(box, &QLineEdit::textEdited, this, [this, box, index](const QString& text) {
        checkText(index, box);
        const DesignFields::Row& r = DesignFields::all()[std::size_t(index)];
        const std::string value = text.toStdString();
        // A text the field refuses stays in the box with the warning look, and the design keeps
        // the last text that was taken. Empty text is passed on without asking accepts, since it
        // clears the field; a row without an accepts function takes everything.
        if (value.empty() || r.accepts == nullptr || r.accepts(value)) {
            editor_.setText(index, text);
        }
    });
}

void ExtendedPanel::checkText(int row, QLineEdit* box) {
    const DesignFields::Row& r = DesignFields::all()[std::size_t(row)];
    const std::string value = box->text().toStdString();
    const bool takes = value.empty() || r.accepts == nullptr || r.accepts(value);
    // Starting from the panel's palette each time, not the box's own, is what removes the warning
    // colour once the text is taken again.
    QPalette look = palette();
    if (!takes) {
        look.setColor(QPalette::Base, QColor(0xFF, 0xC8, 0xC8));
    }
    box->setPalette(look);
    box->setToolTip(takes ? QString() : heading(r) + QStringLiteral(" takes ") + fromView(r.takes));
}

// Has to run whenever the checked button changes: from the idToggled handler for the user's
// choice, and by hand from showDesign, where that signal is blocked.
void ExtendedPanel::followChecked(QButtonGroup* group) {
    for (QAbstractButton* button : group->buttons()) {
        button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void ExtendedPanel::showDesign(const tessaly::ButtonDesign& design) {
    for (const Field& field : fields_) {
        const DesignFields::Row& row = DesignFields::all()[std::size_t(field.row)];
        if (field.slider != nullptr) {
            const qint64 value = row.get(design);
            {
                const QSignalBlocker quiet(field.slider);
                field.slider->SetParams(value, row.control.minimum, row.control.maximum);
            }
            // Read back from the slider after SetParams, so the read-out agrees with what the
            // slider holds.
            field.readout->setText(Readout::text(row.control.form, field.slider->value()));
        }
        if (field.choices != nullptr) {
            const QSignalBlocker quiet(field.choices);
            // A value with no button of that id gives null, and the group then stays as it was.
            if (QAbstractButton* button = field.choices->button(int(row.get(design)))) {
                button->setChecked(true);
            }
            followChecked(field.choices);
            if (const DesignFields::Row* needed = neededBy(row)) {
                // The member pointer of the needed row reads its text from this design, so
                // clearing the texture greys the modes at the next showDesign; the checked mode is
                // kept meanwhile.
                const bool meaningful = !(design.*needed->text).empty();
                for (QAbstractButton* button : field.choices->buttons()) {
                    button->setEnabled(meaningful);
                }
            }
        }
        if (field.text != nullptr) {
            const QString value = QString::fromStdString(design.*row.text);
            // Setting the text moves the cursor to the end. While the user types in the middle of
            // the box, the design comes back with the same text and the box is left alone.
            if (field.text->text() != value) {
                const QSignalBlocker quiet(field.text);
                field.text->setText(value);
                checkText(field.row, field.text);
            }
        }
        if (field.fileName != nullptr) {
            // The file's name, the whole path in its tool tip; a long name is cut in the
            // middle to the panel's width.
            const QString path = QString::fromStdString(design.*row.text);
            const QString shown =
                path.isEmpty() ? QStringLiteral("(none)") : QFileInfo(path).fileName();
            // 193 - 20 gives 173 pixels; the column's side margins account for 16 of the 20.
            const int room = kRect.width() - 20;
            field.fileName->setText(
                field.fileName->fontMetrics().elidedText(shown, Qt::ElideMiddle, room));
            field.fileName->setToolTip(path);
            field.none->setEnabled(!path.isEmpty());
        }
    }
}

QString ExtendedPanel::heading(const DesignFields::Row& row) {
    QString text = fromView(row.label);
    // Indexing an empty string is not allowed, so an empty label stays empty.
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
    }
    return text;
}

// Follows table order, as fields_ was filled, with the Hide button last. Read-outs and the file
// name label are left out because they take no focus.
QList<QWidget*> ExtendedPanel::tabStops() const {
    QList<QWidget*> stops;
    for (const Field& field : fields_) {
        if (field.slider != nullptr) {
            stops << field.slider;
        }
        if (field.choices != nullptr) {
            for (QAbstractButton* button : field.choices->buttons()) {
                stops << button;
            }
        }
        if (field.choose != nullptr) {
            stops << field.choose << field.none;
        }
        if (field.text != nullptr) {
            stops << field.text;
        }
    }
    stops << hide_;
    return stops;
}
