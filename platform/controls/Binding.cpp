/*
 * Applies a window's binding table to a data source and builds grid column descriptions. bind
 * visits each row's control in the variant. Compile-time requires checks pick the steps each
 * control type supports: every control gets the data source, only types with setCharCase get the
 * upper-case flag, and only types with setDataField get the field name. gridColumn fills a
 * DBGridColumn, always with a centred title.
 */
#include "platform/controls/Binding.h"

#include "platform/controls/DBCheckBox.h"
#include "platform/controls/DBEdit.h"
#include "platform/controls/DBGrid.h"
#include "platform/controls/DBLookupComboBox.h"
#include "platform/controls/DBMemo.h"
#include "platform/controls/DBNavigator.h"
#include "platform/controls/DBRadioGroup.h"
#include "platform/controls/DBText.h"

namespace platform {

void bind(db::DataSource &source, std::initializer_list<Binding> table) {
    for (const Binding &row : table)
        std::visit(
            [&](auto *control) {
                // For a control type without setCharCase this branch is compiled away, so the
                // row's upperCase flag has no effect.
                if constexpr (requires { control->setCharCase(MaskedLineEdit::CharCase::Upper); })
                    if (row.upperCase)
                        control->setCharCase(MaskedLineEdit::CharCase::Upper);
                control->setDataSource(&source);
                // Control types without setDataField skip this step, so their row's field is never
                // read.
                if constexpr (requires { control->setDataField(QString()); })
                    control->setDataField(QLatin1String(row.field));
            },
            row.control);
}

DBGridColumn gridColumn(const char *field, const char *title, int width, bool centred) {
    DBGridColumn c;
    c.fieldName = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    // Cell text is centred only on request, while the title is centred for every column.
    if (centred)
        c.alignment = Qt::AlignCenter;
    c.titleAlignment = Qt::AlignCenter;
    return c;
}

} // namespace platform
