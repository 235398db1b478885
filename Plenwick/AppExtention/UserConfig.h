// The user's settings: "version" and "defaultFormat" kept in "user.config" in the
// application-support folder, read when the object is made and written at quit, plus run-time
// defaults for output and conversion and the two format tables of the resources with queries
// over them. Main thread only.
#pragma once

#include "Korrafin/Base/CodingBase.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

class UserConfig : public CodingBase {
    PF_OBJECT(UserConfig, CodingBase)

public:
    // The format that stands in when none is stored.
    static constexpr const char* kDefaultFormatName = "MPEG-4 Movie(*.mp4)";

    // Applies the defaults, then reads the settings file.
    UserConfig();
    ~UserConfig() override;

    // The application's settings, made (and read) on the first call.
    static std::shared_ptr<UserConfig> share();

    QStringList allCoderKeys() const override;
    // Unknown keys read as nil, without a complaint.
    pf::Value valueForUndefinedKey(const QString& key) const override;

    // Reads the settings file; a missing or damaged file changes nothing.
    void load();
    // Writes the settings file atomically, making its folder; a failed write is logged.
    // Answers whether it was written.
    bool save() const;
    static QString savePath();

    QString version() const { return m_version; }
    void setVersion(QString version) { m_version = std::move(version); }
    // A format dictionary, or nil.
    pf::Value defaultFormat() const { return m_defaultFormat; }
    void setDefaultFormat(pf::Value format);

    pf::ValueArray recentUsedFormat() const { return m_recentUsedFormat; }
    void setRecentUsedFormat(pf::ValueArray formats) { m_recentUsedFormat = std::move(formats); }
    pf::ValueArray recordSources() const { return m_recordSources; }
    void setRecordSources(pf::ValueArray sources) { m_recordSources = std::move(sources); }
    bool autoFilter() const { return m_autoFilter; }
    void setAutoFilter(bool value) { m_autoFilter = value; }
    int32_t defaultFilterSeconds() const { return m_defaultFilterSeconds; }
    void setDefaultFilterSeconds(int32_t value) { m_defaultFilterSeconds = value; }
    QString defaultOutputVideoPath() const { return m_defaultOutputVideoPath; }
    void setDefaultOutputVideoPath(QString path) { m_defaultOutputVideoPath = std::move(path); }
    QString defaultScreenshotPath() const { return m_defaultScreenshotPath; }
    void setDefaultScreenshotPath(QString path) { m_defaultScreenshotPath = std::move(path); }
    bool showScreenshot() const { return m_showScreenshot; }
    void setShowScreenshot(bool value) { m_showScreenshot = value; }
    bool showOutputedFile() const { return m_showOutputedFile; }
    void setShowOutputedFile(bool value) { m_showOutputedFile = value; }
    int64_t maxConvertCount() const { return m_maxConvertCount; }
    void setMaxConvertCount(int64_t value) { m_maxConvertCount = value; }
    // Category name -> {"ItemsArray": [{"Title", "ImageName"}...]}; empty without the resource.
    pf::ValueDictionary formatList() const { return m_formatList; }
    void setFormatList(pf::ValueDictionary list) { m_formatList = std::move(list); }
    // Format name -> its extension, kind and settings; empty without the resource.
    pf::ValueDictionary formatData() const { return m_formatData; }
    void setFormatData(pf::ValueDictionary data) { m_formatData = std::move(data); }

    // The stored format dictionary, or the default format's.
    pf::ValueDictionary defaultFormatDic() const;
    void setDefaultFormatDic(const pf::ValueDictionary& format);
    // The format's extension and the "Default" text of each of its settings; only the name and
    // a nil extension for a format the table does not have.
    pf::ValueDictionary getFormatDicWithdefaultFormat(const QString& name) const;
    // defaultFormatDic with its shown texts turned into values.
    pf::ValueDictionary getFormatValueDicWithdefaultFormatDic() const;
    // The value of the choice shown as text in the format's setting; nil when none matches.
    pf::Value getValueWithString(const QString& text, const QString& key, const QString& format) const;
    // The picture of the first list item with that title; null when none has it.
    QImage getDefualtFormatImage(const QString& name) const;
    bool isACommonItem(const QString& name) const;
    bool isACommonMusicItem(const QString& name) const;

private:
    bool isInCategories(const QString& name, const QStringList& categories) const;

    QString m_version;
    pf::Value m_defaultFormat;
    pf::ValueArray m_recentUsedFormat;
    pf::ValueArray m_recordSources;
    bool m_autoFilter = true;
    int32_t m_defaultFilterSeconds = 10;
    QString m_defaultOutputVideoPath;
    QString m_defaultScreenshotPath;
    bool m_showScreenshot = true;
    bool m_showOutputedFile = true;
    int64_t m_maxConvertCount = 1;
    pf::ValueDictionary m_formatList;
    pf::ValueDictionary m_formatData;
};
