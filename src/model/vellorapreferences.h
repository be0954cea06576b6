/*
 * Declares the settings object of an archive as typed accessors over an indexed field table. Each
 * getter reads the field at its enum position through the ArchivedClass base as a boolean, integer
 * or text, and each setter writes through setFieldValue. The row table in vellorapreferences.cpp
 * supplies the keys, kinds and first values, and its row order must match this enum.
 */
#pragma once

#include "model/archivedclass.h"

// The settings of one archive, stored inside its package so that it behaves the same on every
// computer. Absent settings read as false or 0.
class VelloraPreferences final : public ArchivedClass<VelloraPreferences>
{
public:
    // Each value is the position of a row in preferenceFields. Inserting a field here means
    // inserting its row at the same position there, because the static_assert compares only the
    // counts and would not catch a row out of order.
    enum Field : qsizetype {
        UniqueID,
        CreationDate,
        IsFirstStartEverDone,
        IsSetupDone,
        IsFirstSaveDone,
        AutoSaveBOOL,
        AutoLockDocuments,
        AutoVoucherNumbering,
        VoucherNumber,
        VoucherPrefix,
        VoucherSuffix,
        ReadFinderTags,
        WriteFinderTags,
        IncludeSummary,
        IncludeComment,
        IncludeTags,
        GroupIndex,
        DocumentIndex,
        SortOrder,
        SortKind,
        ValidationPosssible,
        Properties,
        TextRecognitionOff,
        RecognitionLanguages,
        // Not a field: it equals the number of rows in the table.
        FieldCount
    };

    static constexpr QLatin1StringView archivedClassName{"VelloraPreferences"};
    static FieldTable fieldTable();

    // Setters go through setFieldValue of the base. Document sets parent links only after loading,
    // and its own comment notes that a setValue made before then marks nothing as changed.
    bool isSetupDone() const { return booleanField(IsSetupDone); }
    void setIsSetupDone(bool done) { setFieldValue(IsSetupDone, done); }
    bool isFirstSaveDone() const { return booleanField(IsFirstSaveDone); }
    void setIsFirstSaveDone(bool done) { setFieldValue(IsFirstSaveDone, done); }
    bool autoSaveBOOL() const { return booleanField(AutoSaveBOOL); }
    void setAutoSaveBOOL(bool on) { setFieldValue(AutoSaveBOOL, on); }
    bool autoLockDocuments() const { return booleanField(AutoLockDocuments); }
    void setAutoLockDocuments(bool on) { setFieldValue(AutoLockDocuments, on); }
    bool autoVoucherNumbering() const { return booleanField(AutoVoucherNumbering); }
    void setAutoVoucherNumbering(bool on) { setFieldValue(AutoVoucherNumbering, on); }
    // isFirstStartEverDone, groupIndex and documentIndex have no typed accessor in this class, so
    // they are reached only by index or key.
    qint64 voucherNumber() const { return integerField(VoucherNumber); }
    void setVoucherNumber(qint64 number) { setFieldValue(VoucherNumber, number); }
    QString voucherPrefix() const { return textField(VoucherPrefix); }
    void setVoucherPrefix(const QString &prefix) { setFieldValue(VoucherPrefix, prefix); }
    QString voucherSuffix() const { return textField(VoucherSuffix); }
    void setVoucherSuffix(const QString &suffix) { setFieldValue(VoucherSuffix, suffix); }
    bool readFinderTags() const { return booleanField(ReadFinderTags); }
    void setReadFinderTags(bool on) { setFieldValue(ReadFinderTags, on); }
    bool writeFinderTags() const { return booleanField(WriteFinderTags); }
    void setWriteFinderTags(bool on) { setFieldValue(WriteFinderTags, on); }
    bool includeSummary() const { return booleanField(IncludeSummary); }
    void setIncludeSummary(bool on) { setFieldValue(IncludeSummary, on); }
    bool includeComment() const { return booleanField(IncludeComment); }
    void setIncludeComment(bool on) { setFieldValue(IncludeComment, on); }
    bool includeTags() const { return booleanField(IncludeTags); }
    void setIncludeTags(bool on) { setFieldValue(IncludeTags, on); }
    qint64 sortOrder() const { return integerField(SortOrder); }
    void setSortOrder(qint64 order) { setFieldValue(SortOrder, order); }
    // A Number field handled as a boolean: the setter stores qint64 1 for true and 0 for false,
    // and the getter reads it back through booleanField.
    bool sortKind() const { return booleanField(SortKind); }
    void setSortKind(bool ascending) { setFieldValue(SortKind, qint64(ascending)); }
    bool validationPosssible() const { return booleanField(ValidationPosssible); }
    void setValidationPosssible(bool possible) { setFieldValue(ValidationPosssible, possible); }
    // Recognition is on unless switched off, also in archives from before it existed.
    bool textRecognitionOff() const { return booleanField(TextRecognitionOff); }
    void setTextRecognitionOff(bool off) { setFieldValue(TextRecognitionOff, off); }
    // The languages recognised, such as "deu+eng"; empty for the default ones.
    QString recognitionLanguages() const { return textField(RecognitionLanguages); }
    void setRecognitionLanguages(const QString &languages) { setFieldValue(RecognitionLanguages, languages); }
};
