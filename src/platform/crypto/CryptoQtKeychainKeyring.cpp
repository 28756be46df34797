#include "platform/crypto/CryptoKeyring.h"

#include <QObject>
#include <QString>
#include <qt6keychain/keychain.h>

namespace quorvik::crypto {

namespace {

const QString kService = QStringLiteral("quorvik");
const QString kEntry = QStringLiteral("settings-key");

class CryptoQtKeychainKeyring : public ICryptoKeyring {
public:
    void Read(ReadDone done) override {
        auto* job = new QKeychain::ReadPasswordJob(kService);
        Prepare(*job);
        // The context object ends the connection when the keyring goes before the job answers.
        QObject::connect(job, &QKeychain::Job::finished, &context_, [done = std::move(done)](QKeychain::Job* finished) {
            auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
            if (read->error() == QKeychain::NoError) {
                done(ReadOutcome::Found, read->textData().toStdString());
            } else if (read->error() == QKeychain::EntryNotFound) {
                done(ReadOutcome::NotFound, {});
            } else {
                done(ReadOutcome::Unavailable, {});
            }
        });
        job->start();
    }

    void Write(const std::string& secret, WriteDone done) override {
        auto* job = new QKeychain::WritePasswordJob(kService);
        Prepare(*job);
        job->setTextData(QString::fromStdString(secret));
        QObject::connect(job, &QKeychain::Job::finished, &context_, [done = std::move(done)](QKeychain::Job* finished) {
            done(finished->error() == QKeychain::NoError);
        });
        job->start();
    }

private:
    static void Prepare(QKeychain::Job& job) {
        job.setAutoDelete(true);
        job.setInsecureFallback(false);
        job.setKey(kEntry);
    }

    QObject context_;
};

} // namespace

std::unique_ptr<ICryptoKeyring> MakeDesktopKeyring() {
    return std::make_unique<CryptoQtKeychainKeyring>();
}

} // namespace quorvik::crypto
