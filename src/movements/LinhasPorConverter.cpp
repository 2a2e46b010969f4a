#include "movements/LinhasPorConverter.h"

#include "common/CamposOrigem.h"
#include "common/Texto.h"
#include "db/Dialecto.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "movements/DocumentosDaChave.h"

#include <algorithm>
#include <climits>

const QString LinhasPorConverter::SemValor = QStringLiteral("\x1e");

LinhasPorConverter::LinhasPorConverter(Ligacao &staging, Donos donos) : staging_(staging), donos_(std::move(donos)) {}

QString ChaveLinhas(const QStringList &valores)
{
    QString chave;
    for (const QString &v : valores)
        chave += (v == LinhasPorConverter::SemValor ? v : ChaveComoBD(v)) + QLatin1Char('\x1f');
    return chave;
}

QStringList ValorEQualquer(const QString &valor)
{
    if (valor.trimmed().isEmpty() && valor != LinhasPorConverter::SemValor)
        return {QString()};
    return {valor, QString()};
}

void LinhasPorConverter::Carrega()
{
    carregado_ = true;
    const QString tabela = QStringLiteral("ZdPr03");
    if (!staging_.ExisteTabela(tabela))
        return;
    // A copy of a file without one of these columns: no line has a value there.
    QString colunas = QStringLiteral("NumRegisto,Data,Num1");
    {
        Registos campos;
        campos.Abre(staging_, QStringLiteral("select * from ZdPr03 where 1=0"));
        for (const char *c : {"Clie", "Forn", "Num2", "Num3", "Tipo"}) {
            const QString coluna = QString::fromLatin1(c);
            colunas += QLatin1Char(',') + (campos.TemCampo(coluna) ? coluna : QStringLiteral("Null"));
        }
    }
    // So many at a time, each read after the last number of the one before:
    // a large table is never held whole.
    constexpr int PorLeitura = 5000;
    const Dialecto &d = staging_.dialecto();
    const QString sql = QStringLiteral("Select ") + d.Top(PorLeitura) + colunas + QStringLiteral(" from ZdPr03")
                        + d.NoLock() + QStringLiteral(" where Convertido='N' and NumRegisto>? order by NumRegisto")
                        + d.Limite(PorLeitura);
    auto valor = [](const QVariant &v) { return v.isNull() ? SemValor : TextoDeValor(v); };
    QStringList donos;
    for (int32_t ultimo = INT32_MIN;;) {
        const auto linhas = staging_.Preparado(sql).Consulta({QVariant(ultimo)});
        for (const std::vector<QVariant> &v : linhas) {
            LinhaDaChave l;
            l.numRegisto = v[0].toInt();
            l.data = TextoDeValor(v[1]);
            l.num1 = valor(v[2]);
            l.clie = valor(v[3]);
            l.forn = valor(v[4]);
            l.num2 = valor(v[5]);
            l.num3 = valor(v[6]);
            l.tipo = valor(v[7]);
            donos.clear();
            donos_(l, donos);
            donos.removeDuplicates();
            for (const QString &dono : donos)
                porDono_[dono].push_back(l.numRegisto);
            ultimo = l.numRegisto;
        }
        if (linhas.size() < static_cast<std::size_t>(PorLeitura))
            break;
    }
}

std::vector<int32_t> *LinhasPorConverter::PorLancar(const QString &dono)
{
    if (!carregado_)
        Carrega();
    const auto it = porDono_.find(dono);
    if (it == porDono_.end())
        return nullptr;
    // What was posted leaves the list for good: each line is looked at again
    // only while it waits.
    std::vector<int32_t> &numeros = *it;
    numeros.erase(std::remove_if(numeros.begin(), numeros.end(), [this](int32_t n) { return Lancada(n); }),
                  numeros.end());
    return &numeros;
}

std::vector<int32_t> LinhasPorConverter::Linhas(const QString &dono)
{
    const std::vector<int32_t> *numeros = PorLancar(dono);
    return numeros ? *numeros : std::vector<int32_t>();
}

bool LinhasPorConverter::Tem(const QString &dono)
{
    const std::vector<int32_t> *numeros = PorLancar(dono);
    return numeros && !numeros->empty();
}

void LinhasPorConverter::Lancadas(const std::vector<int32_t> &numeros)
{
    lancadas_.insert(numeros.begin(), numeros.end());
}

void DonosDaLinhaCliente(const DocumentosDaChave &documentos, const LinhaDaChave &l, bool teste, QStringList &donos)
{
    auto nomeia = [&](const QString &prefixo, const QStringList &chave) {
        if (const int32_t documento = documentos.DocumentoDaLinha(chave, l.data))
            donos << prefixo + QString::number(documento);
    };
    for (const QString &num2 : ValorEQualquer(l.num2))
        for (const QString &num3 : ValorEQualquer(l.num3))
            nomeia(QStringLiteral("P"), {l.clie, l.num1, num2, num3});
    if (teste)
        nomeia(QStringLiteral("T"), {l.clie, l.num1, l.num2, l.num3});
}
