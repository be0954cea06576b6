#pragma once

#include <QStringView>

#include <functional>
#include <vector>

class Document;
class QWidget;

// One page of the preferences window: the base of its name in the sidebar, its icon, and the
// builder of its contents.
struct PreferencePage
{
    QStringView titleBase;
    QStringView icon;
    // Builds the page's controls; each control adds to `loaders` how it shows its setting's value
    // and writes the setting through the archive's keyed setter (or the application's settings)
    // as soon as the user changes it.
    QWidget *(*build)(Document &document, std::vector<std::function<void()>> &loaders, QWidget *parent);
};

// The eight pages, in sidebar order.
const std::vector<PreferencePage> &preferencePages();
