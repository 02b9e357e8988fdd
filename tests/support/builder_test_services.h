#pragma once
// One services object for a builder test: the settings in a folder of the test's own, message boxes
// answered from a queue (then OK, or No for a question) and recorded, files and links "opened" recorded,
// beeps counted. The test passes services() to the windows it makes, as the program passes its own.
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
        : services_(config_root.isEmpty() ? dir_.filePath(QStringLiteral("config")) : config_root) {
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
};

// The settings file by section and name as stored, so that a test pins the names that files written by
// earlier versions hold.
inline int GetProfileInt(BuilderSettings& settings, const QString& section, const QString& name,
                         int fallback) {
    bool ok = false;
    const int value = settings.store().value(section + QLatin1Char('/') + name).toInt(&ok);
    return ok ? value : fallback;
}

inline QString GetProfileString(BuilderSettings& settings, const QString& section, const QString& name,
                                const QString& fallback = {}) {
    const QVariant value = settings.store().value(section + QLatin1Char('/') + name);
    return value.isValid() ? value.toString() : fallback;
}

inline bool WriteProfileValue(BuilderSettings& settings, const QString& section, const QString& name,
                              const QVariant& value) {
    QSettings& store = settings.store();
    store.setValue(section + QLatin1Char('/') + name, value);
    store.sync();
    return store.status() == QSettings::NoError;
}

inline bool WriteProfileInt(BuilderSettings& settings, const QString& section, const QString& name,
                            int value) {
    return WriteProfileValue(settings, section, name, value);
}

inline bool WriteProfileString(BuilderSettings& settings, const QString& section, const QString& name,
                               const QString& value) {
    return WriteProfileValue(settings, section, name, value);
}

}  // namespace skenvara
