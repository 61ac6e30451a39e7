#pragma once
// A read-only text line whose text and background colours the station sets
// (status line, info line, hint line). Colours are 0x00BBGGRR values.

#include <QLineEdit>
#include <cstdint>

namespace tarrowin::ui {

class CReadOnlyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CReadOnlyEdit(QWidget *parent = nullptr);
    void SetTextColor(uint32_t colorRef);
    void SetBackgroundColor(uint32_t colorRef);
};

QColor ToQColor(uint32_t colorRef);

} // namespace tarrowin::ui
