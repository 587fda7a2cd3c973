/*
 * Label that shows the linked field's display text, or nothing when the field is missing, the set
 * is inactive or it has no records.
 */
#include "platform/controls/DBText.h"

#include "db/Field.h"
#include "db/RecordSet.h"

namespace platform {

DBText::DBText(QWidget *parent)
    : QLabel(parent), m_link(this, {.show = [this] { showValue(); }, .focus = [] {}}) {
    setTextFormat(Qt::PlainText);
}

void DBText::showValue() {
    const db::Field *field = m_link.field();
    const bool hasValue = field && m_link.active() && !field->dataSet().isEmpty();
    setText(hasValue ? field->displayText() : QString());
}

} // namespace platform
