'use strict';
// The test functions behind callCloudCode and the cloud root fields. Each takes the call's
// arguments (the root field's arguments, or the `params` of callCloudCode) and the request
// context, and computes its answer from the stored objects. Times in and out are Unix seconds.

const { GraphQLError } = require('graphql');

function seconds(iso) {
  return iso ? Math.floor(Date.parse(iso) / 1000) : 0;
}

function day(iso) {
  return iso ? iso.slice(0, 10) : '';
}

function int(value) {
  return Number.isFinite(value) ? Math.trunc(value) : 0;
}

// Game sessions that started within [since, until], of one game when `gameId` is given.
async function sessionsBetween(context, { gameId, since, until }) {
  const sessions = await context.store.list('GameSession');
  return sessions.filter((s) => {
    const t = seconds(s.startAt);
    return s.startAt && t >= since && t <= until && (gameId === undefined || gameId === null || s.gameId === gameId);
  });
}

// One row per user and game: recordings are sessions with a video, recorded days their
// distinct UTC dates.
async function recordingStats(context, sessions) {
  const users = new Map((await context.store.list('_User')).map((u) => [u.objectId, u]));
  const rows = new Map();
  for (const s of sessions) {
    if (!s.createdBy || s.hasVideo !== true) continue;
    const key = `${s.createdBy}\u0000${s.gameId}`;
    if (!rows.has(key)) {
      const user = users.get(s.createdBy);
      rows.set(key, { userId: s.createdBy, gameId: s.gameId, userCreatedAt: seconds(user && user.createdAt),
        numberOfRecordings: 0, days: new Set() });
    }
    const row = rows.get(key);
    row.numberOfRecordings += 1;
    row.days.add(day(s.startAt));
  }
  return [...rows.values()].map(({ days, ...row }) => ({ ...row, numberOfRecordedDays: days.size }));
}

function byEngagement(rows, descending) {
  const sign = descending ? -1 : 1;
  return rows.sort((a, b) => sign * (a.numberOfRecordings - b.numberOfRecordings)
    || sign * (a.numberOfRecordedDays - b.numberOfRecordedDays));
}

function sessionVideoUrl(context, localId) {
  return context.fileUrl(`Sessions_${localId}_720p.mp4`);
}

const queries = {
  async getEngagedUsers(args, context) {
    return byEngagement(await recordingStats(context, await sessionsBetween(context, args)), true).slice(0, args.limit);
  },
  async getLeastEngagedUsers(args, context) {
    return byEngagement(await recordingStats(context, await sessionsBetween(context, args)), false).slice(0, args.limit);
  },
  async getUserRecordingStats(args, context) {
    const sessions = await sessionsBetween(context, { since: args.since, until: args.until });
    const rows = await recordingStats(context, sessions);
    return rows.filter((r) => (!args.userIds || args.userIds.includes(r.userId))
      && (!args.gameIds || args.gameIds.length === 0 || args.gameIds.includes(r.gameId)));
  },
  // Newest first: a fixed order keeps tests repeatable.
  async getRandomGameSessions(args, context) {
    const sessions = (await sessionsBetween(context, args)).reverse().slice(0, args.limit);
    return sessions.map((s) => ({
      objectId: s.objectId, gameId: s.gameId, localId: s.localId, createdBy: s.createdBy || null,
      startAt: seconds(s.startAt), endAt: seconds(s.endAt), score: int(s.score),
      battleLeftScore: int(s.battleLeftScore), battleRightScore: int(s.battleRightScore), duration: int(s.duration),
    }));
  },
  // Sessions that ended with the cause "FailedToSetup".
  async getFailedToSetupRecordings(args, context) {
    const sessions = (await sessionsBetween(context, args)).filter((s) => s.endCause === 'FailedToSetup');
    return sessions.slice(0, args.limit).map((s) => ({
      userId: s.createdBy || '', localId: s.localId, gameId: s.gameId, gameName: s.gameId,
      startAt: seconds(s.startAt), duration: Number(s.duration) || 0, endCause: s.endCause,
      appVersion: '', downloadUrl: sessionVideoUrl(context, s.localId),
    }));
  },
};

const mutations = {
  // Stores the client's transactions once each (by local id) and hands back the user's stored
  // transactions that the client has not seen, marking them seen.
  async syncTokenTransactions(args, context) {
    const stored = await context.store.list('TokenTransaction');
    const known = new Set(stored.map((t) => t.localId));
    const processed = [];
    const userIds = new Set();
    for (const t of args.transactions || []) {
      userIds.add(t.userId);
      processed.push(t.localId);
      if (known.has(t.localId)) continue;
      known.add(t.localId);
      await context.store.insert('TokenTransaction', {
        localId: t.localId, userId: t.userId, transactionType: t.transactionType,
        metadata: t.metadata === undefined ? null : t.metadata, change: t.change, isSyncedToClient: true,
        clientCreatedAt: t.createdAt,
      });
    }
    const fresh = stored.filter((t) => userIds.has(t.userId) && t.isSyncedToClient === false);
    for (const t of fresh) await context.store.replace('TokenTransaction', { ...t, isSyncedToClient: true });
    return {
      processedLocalIds: processed,
      newTransactions: fresh.map((t) => ({
        localId: t.localId, userId: t.userId, change: int(t.change), transactionType: t.transactionType,
        metadata: t.metadata === undefined ? null : t.metadata, createdAt: t.createdAt, isSyncedToClient: true,
      })),
    };
  },
  // Keeps the user's totals; answers how much each grew since the last save.
  async saveJumpRopeUserInfo(args, context) {
    const infos = await context.store.list('JumpRopeUserInfo');
    const info = infos.find((i) => i.user === args.userId);
    const before = info ? { count: info.totalJumpCount, time: info.totalJumpTime } : { count: 0, time: 0 };
    if (info) {
      await context.store.replace('JumpRopeUserInfo', {
        ...info, totalJumpCount: args.totalJumpCount, totalJumpTime: args.totalJumpTime,
        updatedAt: new Date().toISOString() });
    } else {
      await context.store.insert('JumpRopeUserInfo', {
        totalJumpCount: args.totalJumpCount, totalJumpTime: args.totalJumpTime, user: args.userId });
    }
    return { totalJumpCountDelta: args.totalJumpCount - before.count, totalJumpTimeDelta: args.totalJumpTime - before.time };
  },
};

function requireParam(params, name) {
  if (!params || typeof params[name] !== 'string') {
    throw new GraphQLError(`The function needs the text parameter "${name}".`, { extensions: { code: 141 } });
  }
  return params[name];
}

// callCloudCode functions by name; a name of the enumeration that is missing here is refused.
const functions = {
  async GetServerInfo() {
    return { name: 'jollyhop-testbackend' };
  },
  async GetSessionVideoUrl(params, context) {
    return { downloadUrl: sessionVideoUrl(context, requireParam(params, 'localId')) };
  },
  async GetSessionThumbnailUrl(params, context) {
    return { downloadUrl: context.fileUrl(`Sessions_${requireParam(params, 'localId')}_720p.jpg`) };
  },
  // The user's sessions with a video, newest first.
  async GetUserRandomSessions(params, context) {
    const userId = requireParam(params, 'userId');
    const since = int(params.since);
    const until = params.until === undefined ? Number.MAX_SAFE_INTEGER : int(params.until);
    const sessions = (await sessionsBetween(context, { gameId: params.gameId, since, until }))
      .filter((s) => s.createdBy === userId && s.hasVideo === true).reverse();
    const limit = params.limit === undefined ? sessions.length : int(params.limit);
    return sessions.slice(0, limit).map((s) => ({
      userId, sessionId: s.objectId, localId: s.localId, downloadUrl: sessionVideoUrl(context, s.localId),
    }));
  },
  async GetEngagedUsers(params, context) {
    return queries.getEngagedUsers({ limit: 100, since: 0, until: Number.MAX_SAFE_INTEGER, ...params }, context);
  },
  async GetLeastEngagedUsers(params, context) {
    return queries.getLeastEngagedUsers({ limit: 100, since: 0, until: Number.MAX_SAFE_INTEGER, ...params }, context);
  },
  async GetRandomGameSessions(params, context) {
    return queries.getRandomGameSessions({ limit: 100, since: 0, until: Number.MAX_SAFE_INTEGER, ...params }, context);
  },
  async GetUserRecordingStats(params, context) {
    return queries.getUserRecordingStats({ since: 0, until: Number.MAX_SAFE_INTEGER, ...params }, context);
  },
  async SaveJumpRopeUserInfo(params, context) {
    return mutations.saveJumpRopeUserInfo(params || {}, context);
  },
  async SyncTokenTransactions(params, context) {
    return mutations.syncTokenTransactions(params || {}, context);
  },
};

module.exports = { queries, mutations, functions };
