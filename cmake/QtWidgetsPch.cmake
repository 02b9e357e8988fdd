# skenvara_qt_widgets_pch(TARGET): the Qt Widgets headers that the builder's and the runtime's widget
# libraries all include, precompiled once for the library instead of parsed again for each of its files
# (most of such a file's compile time). Each library builds its own, so that the header sees exactly the
# library's own flags and definitions.
function(skenvara_qt_widgets_pch target)
  target_precompile_headers(${target} PRIVATE
    <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QGroupBox> <QHBoxLayout> <QLabel>
    <QLineEdit> <QPushButton> <QRadioButton> <QString> <QVBoxLayout> <QWidget>
    <functional> <memory> <string> <vector>)
endfunction()
