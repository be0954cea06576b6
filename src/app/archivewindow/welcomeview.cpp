/*
 * Builds the start-up view as one centred column: a stretch, the window icon at 96 pixels, the
 * localized application name in bold at 2.2 times the default point size, the wrapping claim, a
 * progress bar, a larger stretch and the organization name marked as untranslated data. Progress
 * is kept as a fraction in m_progress and shown on a bar of 1000 steps.
 */
#include "app/archivewindow/welcomeview.h"

#include "app/common/widgetlocalization.h"
#include "localize/localizedstring.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

WelcomeView::WelcomeView(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"welcomeView"_s);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(2);

    auto *icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(96, 96));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);

    auto *version = new QLabel(this);
    version->setObjectName(u"welcomeVersion"_s);
    version->setAlignment(Qt::AlignCenter);
    QFont large = version->font();
    large.setPointSizeF(large.pointSizeF() * 2.2);
    large.setBold(true);
    version->setFont(large);
    widgetlocalization::localize(*version, localizationKey(u"APPNAME"));
    layout->addWidget(version);

    auto *claim = new QLabel(this);
    claim->setObjectName(u"welcomeClaim"_s);
    claim->setAlignment(Qt::AlignCenter);
    claim->setWordWrap(true);
    widgetlocalization::localize(*claim, localizationKey(u"App_Claim"));
    layout->addWidget(claim);

    layout->addSpacing(24);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(u"welcomeProgress"_s);
    // 1000 steps give a resolution of a tenth of a percent: setProgress multiplies by 1000 and
    // truncates, so 0.4567 shows as 456.
    m_progressBar->setRange(0, 1000);
    m_progressBar->setTextVisible(false);
    m_progressBar->setMaximumWidth(320);
    widgetlocalization::localizeAccessibleName(*m_progressBar, localizationKey(u"WELCOME_PROGRESS_NAME"));
    layout->addWidget(m_progressBar, 0, Qt::AlignHCenter);

    auto *copyright = new QLabel(QApplication::organizationName(), this);
    copyright->setObjectName(u"welcomeCopyright"_s);
    widgetlocalization::markAsData(*copyright);
    copyright->setAlignment(Qt::AlignCenter);
    copyright->setForegroundRole(QPalette::PlaceholderText);
    layout->addStretch(3);
    layout->addWidget(copyright);
    setProgress(0.0);
}

WelcomeView::~WelcomeView()
{
    setProgress(1.0);
}

void WelcomeView::setProgress(double progress)
{
    // Out-of-range input is clamped before it is stored and shown: -0.2 reads back as 0 and 1.5 as
    // 1.
    m_progress = std::clamp(progress, 0.0, 1.0);
    m_progressBar->setValue(int(m_progress * 1000));
}
