#pragma once
// One scope for the services of a builder test: the settings in a folder of the test's own, message boxes
// answered from a queue (then OK, or No for a question) and recorded, files and links "opened" recorded,
// beeps counted. Whatever was in force before is back when the scope ends.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <vector>

#include "builder/profile/builder_services.h"

namespace skenvara {

class TestServices {
public:
    // The settings under `config_root`; with none, under a fresh temporary folder.
    explicit TestServices(const QString& config_root = {})
        : services_(config_root.isEmpty() ? dir_.filePath(QStringLiteral("config")) : config_root),
          installed_(services_) {
        services_.message_box = [this](const QString& text, MessageIcon, MessageButtons buttons) {
            messages.push_back(text);
            if (answers.empty()) return buttons == MessageButtons::Ok ? IDOK : IDNO;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        };
        services_.open_externally = [this](const QString& url) {
            opened.push_back(url);
            return true;
        };
        services_.beep = [this] { ++beeps; };
    }

    BuilderServices& services() { return services_; }
    BuilderSettings& settings() { return services_.settings(); }

    std::deque<int> answers;
    std::vector<QString> messages;
    std::vector<QString> opened;  // files and links handed to the desktop
    int beeps = 0;

private:
    QTemporaryDir dir_;
    BuilderServices services_;
    ScopedBuilderServices installed_;
};

// The installed settings file by section and name as stored, so that a test pins the names that files
// written by earlier versions hold.
inline int GetProfileInt(const QString& section, const QString& name, int fallback) {
    bool ok = false;
    const int value = Services().settings().store().value(section + QLatin1Char('/') + name).toInt(&ok);
    return ok ? value : fallback;
}

inline QString GetProfileString(const QString& section, const QString& name, const QString& fallback = {}) {
    const QVariant value = Services().settings().store().value(section + QLatin1Char('/') + name);
    return value.isValid() ? value.toString() : fallback;
}

inline bool WriteProfileValue(const QString& section, const QString& name, const QVariant& value) {
    QSettings& store = Services().settings().store();
    store.setValue(section + QLatin1Char('/') + name, value);
    store.sync();
    return store.status() == QSettings::NoError;
}

inline bool WriteProfileInt(const QString& section, const QString& name, int value) {
    return WriteProfileValue(section, name, value);
}

inline bool WriteProfileString(const QString& section, const QString& name, const QString& value) {
    return WriteProfileValue(section, name, value);
}

}  // namespace skenvara
