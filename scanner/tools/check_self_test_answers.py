#!/usr/bin/env python3
"""Independent check of the self-test's stored answers
(scanner/include/scanner/self_test_answers.hpp).

Every answer is recomputed here from the formulas as the scanner's headers
state them, in their order, with Python's correctly rounded +, -, *, /, sqrt,
exact floor and fmod, and exp, ln, log10, pow, sin and cos from mpmath at 300
bits rounded once to the nearest double (what portable_math returns), so the
bits must agree exactly.  Needs mpmath (Debian: python3-mpmath).  Run from the
repository root:  python3 scanner/tools/check_self_test_answers.py
"""

import math
import re

import mpmath

mpmath.mp.prec = 300
def cr(f, *a): return float(f(*[mpmath.mpf(x) for x in a]))
exp=lambda x: cr(mpmath.exp,x); log=lambda x: cr(mpmath.log,x)
log10=lambda x: cr(mpmath.log10,x); sin=lambda x: cr(mpmath.sin,x); cos=lambda x: cr(mpmath.cos,x)
def pw(x,y): return cr(mpmath.power,x,y)
PHI=1.618033988749895; PHI2=2.618033988749895; PI=3.141592653589793; TWO_PI=6.283185307179586
LOG2_10=3.321928094887362; LN2=0.6931471805599453; LNPHI=0.48121182505960347
src=open('scanner/include/scanner/self_test_answers.hpp').read()
known=open('scanner/include/scanner/known_mersenne_primes.hpp').read()
def num(t):
    t=t.strip()
    if t=='nan': return float('nan')
    if t=='inf': return float('inf')
    if t=='-inf': return float('-inf')
    return float.fromhex(t)
def same(a,b): return (math.isnan(a) and math.isnan(b)) or a==b and math.copysign(1,a)==math.copysign(1,b)
def rnd(v):
    if not math.isfinite(v) or not (-2**63<=v<2**63): return 0
    w=math.trunc(v); f=v-w
    if f>=0.5: w+=1
    elif f<=-0.5: w-=1
    return w
def estimate(count, prefix):
    w=float(prefix); L=(log10(w) if w>0 else -math.inf)+float(count-len(prefix)); u=L*LOG2_10
    v=(u*LN2)/LNPHI; om=0.0 if v<=1.0 else log(v)/LNPHI
    return rnd(u), om
rows=re.findall(r'\{(\d+), (\d+), "(\d+)"\}', known)
oms=re.findall(r'^\s+\{(\d+), (0x[0-9a-fp.+-]+)\},$', src, re.M)
bad=0
for (p,c,pre),(p2,o) in zip(rows,oms):
    pe,om=estimate(int(c),pre)
    if pe!=int(p) or not same(om,num(o)) or p!=p2: bad+=1; print('known',p,pe,om.hex(),o)
print('known omegas checked', len(rows), 'bad', bad)
def lattice(w):
    f=math.floor(w) if math.isfinite(w) else w
    m=math.fmod(f,8.0) if math.isfinite(f) else float('nan')
    di=0 if not (m>=1.0) else int(m)
    theta=(math.fmod(w,1.0) if math.isfinite(w) else float('nan'))*PI
    phase=(w-f)*TWO_PI
    dr=(math.fmod(w,8.0) if math.isfinite(w) else float('nan'))+1.0
    raw=(1.0-pw(PHI,-dr))*PHI2+1.0/dr if not math.isnan(dr) else float('nan')
    g=PHI2 if math.isnan(raw) else min(raw,PHI2); g=max(g,1.0)
    if math.isnan(phase): re_=float('nan'); im=float('nan')
    else: re_=(cos(phase)+(-1.0))+g; im=sin(phase)
    r=math.sqrt(re_*re_+im*im) if not math.isnan(re_) else float('nan')
    return [di,di+1,theta,phase,dr,g,r,1.0/(r+1e-20)]
def dn(k,r,w):
    Q=((math.ldexp(1.0,k)*(PHI*float(k+1)))*float(k+2))*w
    s=math.sqrt(Q) if Q>=0 else float('nan')
    return s*pw(r,float(k+1)*0.125)
def score(P,w,d,A,wa):
    dt=abs(P[2]-A[2]);
    if dt>PI: dt=TWO_PI-dt
    fm=lambda x: math.fmod(x,1.0) if math.isfinite(x) else float('nan')
    df=abs(fm(w)-fm(wa))
    if df>0.5: df=1.0-df
    drr=abs(P[7]-A[7])
    return (d/(d+1.0))*0.45+(0.2/(df+1.0)+(0.3/(drr+1.0)+0.5/(dt/PI+1.0)))
fr=re.findall(r'\{(\S+), (\d), (\d), (\S+), (\S+), (\S+),\s+(\S+), (\S+), (\S+),\s+(\S+), (\S+), (\d+)\}', src)
anchor=num(re.search(r'the default anchor.s omega.\n\s+(\S+),',src).group(1))
A=lattice(anchor); badf=0
for t in fr:
    w=num(t[0]); L=lattice(w); st=[int(t[1]),int(t[2])]+[num(x) for x in t[3:9]]
    for i in range(8):
        if not same(float(L[i]),float(st[i])): badf+=1; print('lat',t[0],i,L[i],st[i])
    d=dn(st[1],st[6],w)
    if not same(d,num(t[9])): badf+=1; print('dn',t[0],d,t[9])
    sc=score(st,w,num(t[9]),A,anchor)
    if not same(sc,num(t[10])): badf+=1; print('score',t[0],sc,t[10])
    p=rnd((exp(w*LNPHI)*LNPHI)/LN2) if not math.isnan(w) else 0
    if p!=int(t[11]): badf+=1; print('p',t[0],p,t[11])
print('frequency rows', len(fr), 'bad', badf)
ma=re.findall(r'\{F::(\w+), (\S+), (\S+), (\S+)\},', src); badm=0
for f,x,y,r in ma:
    x,y,r=num(x),num(y),num(r)
    v={'pow':lambda:pw(x,y),'exp':lambda:exp(x),'log':lambda:log(x),'log10':lambda:log10(x),'sin':lambda:sin(x),'cos':lambda:cos(x)}[f]()
    if not same(v,r): badm+=1; print('math',f,x,y,v.hex(),r.hex())
print("math rows", len(ma), "bad", badm)
raise SystemExit(1 if bad or badf or badm else 0)
