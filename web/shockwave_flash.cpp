#include "web/shockwave_flash.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/util/ruffle_location.h"
#include "web/safe_web_page.h"
#include "web/web_engine_refusal.h"

namespace skenvara {

namespace {
// The page Ruffle plays on. Ruffle's own settings keep the movie off the network beyond its own domain
// and from opening addresses; the movie's state goes out through the page title, the one channel a page
// has without a bridge.
QString PlayerPage(const QString& movie_url, bool loop) {
    QJsonObject config{
        {"autoplay", "on"},         {"unmuteOverlay", "hidden"}, {"splashScreen", false},
        {"contextMenu", "off"},     {"openUrlMode", "deny"},     {"allowNetworking", "internal"},
        {"letterbox", "off"},       {"polyfills", false},        {"warnOnUnsupportedContent", false},
        {"allowFullscreen", false}, {"logLevel", "error"}};
    const QString json = QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact));
    const QString movie =
        QString::fromUtf8(QJsonDocument(QJsonObject{{"url", movie_url}}).toJson(QJsonDocument::Compact));
    return QStringLiteral(
               "<!doctype "
               "html><html><head><style>html,body{margin:0;height:100%;overflow:hidden;background:"
               "transparent}"
               "ruffle-player{width:100%;height:100%;display:block;visibility:hidden}</style></head><body>"
               "<script>window.RufflePlayer={config:%1};</script><script src=\"ruffle.js\"></script><script>"
               "const p=window.RufflePlayer.newest().createPlayer();document.body.appendChild(p);"
               "p.addEventListener('loadedmetadata',()=>{const m=p.ruffle().metadata;"
               "document.title='meta:'+m.width+','+m.height+','+m.frameRate+','+m.numFrames;"
               // Ruffle draws the first frame at the animation frame after it has read the movie: the
               // one after that finds it drawn and shows it, and the one after that has it on the screen.
               "const f=(n,g)=>n?requestAnimationFrame(()=>f(n-1,g)):g();"
               "f(2,()=>{p.style.visibility='visible';document.body.style.background='#000';"
               "f(2,()=>{document.title='drawn';});});});"
               "p.load(Object.assign(%2,{loop:%3})).catch(()=>{document.title='failed';});"
               "window.stopMovie=()=>{p.pause();};"
               "</script></body></html>")
        .arg(json, movie, loop ? "true" : "false");
}
}  // namespace

bool CShockwaveFlash::Create(const QRect& rect, QWidget* parent) {
    if (!IsRuffleThere() || WebEngineRefusedHere()) return false;
    setParent(parent);
    setGeometry(rect);
    SetMenu(false);
    connect(this, &QWebEngineView::titleChanged, this, &CShockwaveFlash::OnTitle);
    return true;
}

void CShockwaveFlash::Play() {
    // The page may read Ruffle's own files and the movie, no other local file and nothing of the network.
    const QString ruffle = QString::fromLocal8Bit(RuffleFolderPath().c_str());
    auto* guard = new LocalFileGuard({movie_}, {ruffle}, false);
    page_ = new SafeWebPage(guard, true, this);
    page_->setAudioMuted(muted_);
    // See-through until the movie draws (the page's own background turns black then): neither the empty
    // page nor Ruffle's loading ever shows over what lies under the control.
    page_->setBackgroundColor(Qt::transparent);
    setPage(page_);
    const QUrl base = QUrl::fromLocalFile(QDir(ruffle).absolutePath() + '/');
    page_->setHtml(PlayerPage(QUrl::fromLocalFile(movie_).toString(), loop_), base);
}

void CShockwaveFlash::Stop() {
    if (page_) page_->runJavaScript("window.stopMovie&&window.stopMovie();");
}

void CShockwaveFlash::SetMuted(bool muted) {
    muted_ = muted;
    if (page_) page_->setAudioMuted(muted);
}

long CShockwaveFlash::GetFrameNum() const {
    if (metadata_.frames <= 0 || metadata_.frame_rate <= 0 || !clock_.isValid()) return 0;
    // Frame n is done (n + 1) / rate after the start.
    const long done = static_cast<long>(clock_.elapsed() * metadata_.frame_rate / 1000.0) - 1;
    if (done < 0) return 0;
    return loop_ ? done % metadata_.frames : std::min<long>(done, metadata_.frames - 1);
}

void CShockwaveFlash::OnTitle(const QString& title) {
    if (title == "failed") {
        failed_ = true;
        emit movieFailed();
        return;
    }
    if (title == "drawn") {
        if (!read_ || clock_.isValid()) return;
        // The frames count from the first one on the screen, as the viewer sees them.
        clock_.start();
        emit firstFrameDrawn();
        return;
    }
    if (!title.startsWith("meta:") || read_) return;
    const QStringList v = title.mid(5).split(',');
    if (v.size() != 4) return;
    metadata_ = {v[0].toInt(), v[1].toInt(), v[2].toDouble(), v[3].toInt()};
    read_ = true;
    emit movieRead();
}

}  // namespace skenvara
