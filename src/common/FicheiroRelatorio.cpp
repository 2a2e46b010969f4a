#include "common/FicheiroRelatorio.h"

#include "common/Janela.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

namespace {

// The command whose file takes the report's lines now.
FicheiroRelatorio *actual = nullptr;

// The layer's server text of the embedded engine.
const QString PrefixoEmbebido = QStringLiteral("sqlite:");

// A name a file can take on any system: no folder separator, no control
// character, none of the characters Windows refuses.
QString NomeSeguro(const QString &nome)
{
    QString r = nome;
    for (QChar &c : r)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = u'_';
    return r;
}

} // namespace

QString CaminhoFicheiroRelatorio(const QString &servidor, const QString &baseDados)
{
    const QString nome = NomeSeguro(QStringLiteral("ZD_") + baseDados.trimmed()) + QStringLiteral("-relatorio.txt");
    const QString srv = servidor.trimmed();
    if (srv.startsWith(PrefixoEmbebido, Qt::CaseInsensitive)) {
        const QString pasta = srv.mid(PrefixoEmbebido.size()).trimmed();
        return pasta.isEmpty() ? QString() : QDir(pasta).absoluteFilePath(nome);
    }
    const QString dados = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dados.isEmpty())
        return QString();
    return QDir(dados).absoluteFilePath(QStringLiteral("conversor/relatorios/") + NomeSeguro(srv) + QLatin1Char('_') + nome);
}

FicheiroRelatorio::FicheiroRelatorio(const QString &servidor, const QString &baseDados, const QString &comando,
                                     const QStringList &detalhes, Cabecalho quando)
    : caminho_(CaminhoFicheiroRelatorio(servidor, baseDados)), comando_(comando), detalhes_(detalhes),
      anterior_(actual)
{
    actual = this;
    if (quando == Cabecalho::AoComecar)
        Comeca();
}

void FicheiroRelatorio::Comeca()
{
    comecado_ = true;
    if (caminho_.isEmpty()) {
        Avisa(QStringLiteral("não há pasta onde o pôr"));
        return;
    }
    ficheiro_.setFileName(caminho_);
    QDir().mkpath(QFileInfo(caminho_).absolutePath());
    if (!ficheiro_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        Avisa(ficheiro_.errorString());
        return;
    }
    // A blank line parts this heading from the run before it.
    if (ficheiro_.size() > 0)
        EscreveLinha(QString());
    EscreveLinha(QStringLiteral("==== ") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                 + QStringLiteral(" - ") + comando_ + QStringLiteral(" ===="));
    for (const QString &d : std::as_const(detalhes_))
        EscreveLinha(d);
}

FicheiroRelatorio::~FicheiroRelatorio()
{
    actual = anterior_;
}

void FicheiroRelatorio::Escreve(const QString &linha)
{
    if (!comecado_)
        Comeca();
    EscreveLinha(linha);
}

void FicheiroRelatorio::EscreveLinha(const QString &linha)
{
    if (!ficheiro_.isOpen())
        return;
    const QByteArray bytes = linha.toUtf8() + '\n';
    if (ficheiro_.write(bytes) != bytes.size() || !ficheiro_.flush()) {
        const QString motivo = ficheiro_.errorString();
        ficheiro_.close();
        Avisa(motivo);
    }
}

// Once: the lines that follow reach the box alone.
void FicheiroRelatorio::Avisa(const QString &motivo)
{
    if (avisado_)
        return;
    avisado_ = true;
    const QString caminho = ficheiro_.fileName().isEmpty()
                                ? QString()
                                : QStringLiteral(" \"") + QDir::toNativeSeparators(ficheiro_.fileName()) + QLatin1Char('"');
    frmConversor().AntepoeLinhaRelatorio(QStringLiteral("Aviso: não foi possível escrever o relatório no ficheiro")
                                         + caminho + QStringLiteral(" (") + motivo
                                         + QStringLiteral("); o relatório fica só nesta janela."));
}

void EscreveFicheiroRelatorio(const QString &linha)
{
    if (actual)
        actual->Escreve(linha);
}
