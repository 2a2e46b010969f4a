#include "support/EscritorDbf.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <shapefil.h>

#include <iconv.h>
#include <stdexcept>

QByteArray Codifica(const QString &texto, const char *pagina)
{
    iconv_t c = iconv_open(pagina, "UTF-8");
    if (c == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv_open");
    QByteArray entrada = texto.toUtf8();
    QByteArray saida(entrada.size() * 4 + 4, '\0');
    char *pe = entrada.data();
    char *ps = saida.data();
    std::size_t ne = static_cast<std::size_t>(entrada.size()), ns = static_cast<std::size_t>(saida.size());
    const std::size_t r = iconv(c, &pe, &ne, &ps, &ns);
    iconv_close(c);
    if (r == static_cast<std::size_t>(-1))
        throw std::runtime_error("iconv");
    saida.truncate(static_cast<qsizetype>(ps - saida.data()));
    return saida;
}

void EscreveDbf(const QString &caminho, const std::vector<CampoTeste> &campos,
                const std::vector<LinhaTeste> &linhas, const OpcoesDbf &opcoes)
{
    const QByteArray nome = QFile::encodeName(caminho);
    const QByteArray pagina = "LDID/" + QByteArray::number(opcoes.ldid);
    DBFHandle h = DBFCreateEx(nome.constData(), pagina.constData());
    if (!h)
        throw std::runtime_error("DBFCreateEx");
    for (const CampoTeste &c : campos)
        if (DBFAddNativeFieldType(h, c.nome, c.tipo, c.tamanho, c.decimais) < 0)
            throw std::runtime_error("DBFAddNativeFieldType");
    for (int r = 0; r < static_cast<int>(linhas.size()); ++r) {
        const LinhaTeste &linha = linhas[static_cast<std::size_t>(r)];
        for (int i = 0; i < static_cast<int>(campos.size()); ++i) {
            const QVariant v = i < static_cast<int>(linha.size()) ? linha[static_cast<std::size_t>(i)] : QVariant();
            int ok = 1;
            if (v.isNull()) {
                ok = DBFWriteNULLAttribute(h, r, i);
            } else if (v.typeId() == QMetaType::QByteArray) {
                QByteArray b = v.toByteArray();
                b = b.leftJustified(campos[static_cast<std::size_t>(i)].tamanho, ' ', true);
                ok = DBFWriteAttributeDirectly(h, r, i, b.data());
            } else if (v.typeId() == QMetaType::QString) {
                QByteArray b = Codifica(v.toString(), "CP1252");
                b = b.leftJustified(campos[static_cast<std::size_t>(i)].tamanho, ' ', true);
                ok = DBFWriteAttributeDirectly(h, r, i, b.data());
            } else if (v.typeId() == QMetaType::QDate) {
                QByteArray b = v.toDate().toString(QStringLiteral("yyyyMMdd")).toLatin1();
                ok = DBFWriteAttributeDirectly(h, r, i, b.data());
            } else if (v.typeId() == QMetaType::Bool) {
                ok = DBFWriteLogicalAttribute(h, r, i, v.toBool() ? 'T' : 'F');
            } else if (v.typeId() == QMetaType::Int) {
                ok = DBFWriteIntegerAttribute(h, r, i, v.toInt());
            } else {
                ok = DBFWriteDoubleAttribute(h, r, i, v.toDouble());
            }
            if (!ok)
                throw std::runtime_error("DBFWrite");
        }
    }
    for (int r : opcoes.apagados)
        DBFMarkRecordDeleted(h, r, 1);
    DBFClose(h);
}

void CortaFicheiro(const QString &caminho, qint64 tamanho)
{
    QFile f(caminho);
    if (!f.resize(tamanho))
        throw std::runtime_error("resize");
}

QByteArray RegistosDbf(const std::vector<CampoTeste> &campos, const std::vector<LinhaTeste> &linhas)
{
    QTemporaryDir pasta;
    const QString caminho = QDir(pasta.path()).filePath(QStringLiteral("registos.dbf"));
    EscreveDbf(caminho, campos, linhas);
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("open");
    const QByteArray b = f.readAll();
    const auto byte = [&](int i) { return static_cast<int>(static_cast<unsigned char>(b.at(i))); };
    const int cabecalho = byte(8) | (byte(9) << 8);
    const int registo = byte(10) | (byte(11) << 8);
    return b.mid(cabecalho, static_cast<qsizetype>(registo) * static_cast<qsizetype>(linhas.size()));
}

void AcrescentaAoFicheiro(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes) != bytes.size())
        throw std::runtime_error("append");
}
