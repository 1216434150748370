// A new player's first loop in the page, by touch events alone: the finger goes down on the
// ground and drags toward wherever the tutorial's arrow points, as the desktop's tutorial test
// steers its pointer (tests/e2e/tutorial_first_loop_test.cpp). The game is read from outside
// through the page's dump, as a player reads it from the screen.
const DragOrigin = { x: 150, y: 620 }; // CSS pixels of a 540 x 960 page, clear of every button
const DragPixels = 60;                  // a near-full stick
const Lane = { x: 0, z: 8 };            // the open path between the stations and the plots
const StationsNorthEdge = 5;
const CarryLimit = 6;                   // a new player's (assets/data/player.data.json)
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Runs in the page: the few things the bot looks at, from one dump.
const Look = `(() => {
  const d = tidewood.dump();
  if (!d) return null;
  const at = (path) => d.objects.find((o) => o.path === path);
  const part = (o, type) => o && o.components.find((c) => c.type === type);
  const player = at('/World/Player');
  const p = part(player, 'Player');
  const tutorial = part(at('/Tutorial'), 'Onboarding');
  // The Forest's first plot, wherever the zone keeps its sites.
  const site = part(d.objects.find((o) => /\\/HouseSite$/.test(o.path)), 'BuildingSite');
  const mats = d.objects.filter((o) => o.active && /House[^/]*\\/DropOff$/.test(o.path)).map((o) => o.position);
  return JSON.stringify({
    frame: d.frame, x: player.position[0], z: player.position[2], carried: p.state.Carried.length, what: String(p.state.Carried[0] || ''),
    money: p.state.Money, stage: tutorial ? tutorial.state.Stage : null,
    arrow: tutorial && tutorial.state.ArrowVisible ? { x: tutorial.state.ArrowTargetPosition[0], z: tutorial.state.ArrowTargetPosition[2] } : null,
    houseBuilt: !!(site && site.IsBuilt), woodNeeded: site ? site.RequiredWood - site.TotalAddedWood : null, mats: mats.map((m) => ({ x: m[0], z: m[2] })),
  });
})()`;

export class TouchPlayer {
  constructor(page) {
    this.page = page;
    this.start = Date.now();
  }
  seconds() {
    return (Date.now() - this.start) / 1000;
  }
  static async look(page) {
    const text = await page.evaluate(Look);
    if (!text) throw new Error('the game is not running');
    return JSON.parse(text);
  }
  static async where(page) {
    return TouchPlayer.look(page);
  }
  static async progress(page) {
    const s = await TouchPlayer.look(page);
    return { money: s.money, houseBuilt: s.houseBuilt, tutorial: s.stage !== null };
  }

  async wait(condition, seconds, what) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const s = await TouchPlayer.look(this.page);
      if (condition(s)) return s;
      if (Date.now() > end) throw new Error(`after ${seconds} s: still not ${what} (${JSON.stringify(s)})`);
      await sleep(100);
    }
  }

  /// Walks to `target` the way a player would: out in front of a station, along the lane, in
  /// front of the next station.
  async walkTo(target, radius = 0.4) {
    const atStations = (p) => p.z < StationsNorthEdge && Math.abs(p.x) > 2.5;
    const beside = (p) => ({ x: p.x - Math.sign(p.x) * 1.5, z: p.z - 1.5 });
    const from = await TouchPlayer.look(this.page);
    const waypoints = [];
    if (atStations(from)) waypoints.push(beside(from));
    if ((from.z < StationsNorthEdge) !== (target.z < StationsNorthEdge) || atStations(target)) waypoints.push(Lane);
    if (atStations(target)) waypoints.push(beside(target));
    waypoints.push(target);

    const page = this.page;
    await page.touch('touchStart', DragOrigin.x, DragOrigin.y);
    try {
      for (let i = 0; i < waypoints.length; i++) {
        const goal = waypoints[i];
        const within = i + 1 === waypoints.length ? radius : 0.6;
        const end = Date.now() + 30000;
        for (;;) {
          const s = await TouchPlayer.look(page);
          const dx = goal.x - s.x, dz = goal.z - s.z;
          const distance = Math.hypot(dx, dz);
          if (distance < within) break;
          if (Date.now() > end)
            throw new Error(`stuck at (${s.x.toFixed(2)}, ${s.z.toFixed(2)}) on the way to (${goal.x}, ${goal.z})`);
          // Ease off near the goal: the page's frames come at their own pace, so slower than the
          // desktop test's fixed steps.
          const reach = DragPixels * Math.min(1, distance / 2.5 + 0.15);
          await page.touch('touchMove', DragOrigin.x + (dx / distance) * reach, DragOrigin.y - (dz / distance) * reach);
          await sleep(30);
        }
      }
    } finally {
      await page.touch('touchEnd');
    }
  }

  /// Plays from a new game to the first money; the money then. `moment('arrow')` is called once
  /// while the first arrow shows.
  async playTutorial(moment) {
    let s = await this.wait((x) => x.stage === 'GetWood' && x.arrow, 20, 'in the first lesson with its arrow');
    await sleep(600); // the arrow has come in
    await moment('arrow');
    const woodcutter = s.arrow;
    await this.walkTo(woodcutter);
    s = await this.wait((x) => x.stage !== 'GetWood', 60, 'past the first lesson');
    for (let trip = 0; trip < 8 && s.stage === 'BuildHouse'; trip++) {
      s = await this.wait((x) => x.carried >= CarryLimit || x.stage !== 'BuildHouse', 60, 'carrying a full load');
      if (s.stage !== 'BuildHouse') break;
      await this.walkTo(s.arrow);
      s = await this.wait((x) => x.carried === 0 || x.stage !== 'BuildHouse', 40, 'done unloading');
      // The last plank sent (planks fly in for a while), the house still takes a moment to go up.
      if (s.stage === 'BuildHouse' && s.woodNeeded === 0)
        s = await this.wait((x) => x.stage !== 'BuildHouse', 30, 'built');
      if (process.env.TIDEWOOD_TOUCH_LOG) console.log('   trip', trip, JSON.stringify(s));
      if (s.stage === 'BuildHouse') await this.walkTo(woodcutter);
    }
    s = await this.wait((x) => x.stage === 'GetFood' && x.arrow, 20, 'sent to the food');
    await this.walkTo(s.arrow);
    s = await this.wait((x) => x.stage === 'StockUpHouse' && x.arrow, 40, 'sent to the house');
    // Burgers until the hands are full or none come for a while.
    let last = s.carried, since = Date.now();
    while (s.carried < CarryLimit && (s.carried === 0 || Date.now() - since < 4000)) {
      await sleep(200);
      s = await TouchPlayer.look(this.page);
      if (s.carried !== last) (last = s.carried), (since = Date.now());
    }
    const door = s.arrow;
    await this.walkTo(door, 1.0);
    s = await TouchPlayer.look(this.page);
    const mat = s.mats.sort((a, b) => Math.hypot(a.x - door.x, a.z - door.z) - Math.hypot(b.x - door.x, b.z - door.z))[0];
    if (mat) await this.walkTo(mat);
    s = await this.wait((x) => x.stage === 'GetMoney' && x.arrow, 120, 'shown the money');
    await sleep(1500); // a few banknotes on the stack
    await this.walkTo(s.arrow, 0.6);
    s = await this.wait((x) => x.stage === null && x.money > 0, 20, 'paid with the tutorial over');
    return s.money;
  }
}
